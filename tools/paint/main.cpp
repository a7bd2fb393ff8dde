// tessary-paint: photos and photo sequences to stroke files, painted with the player's own stamps in the loop.
// A thin command line over paint::Painter (src/paint/Painter.h), which the asset build also calls directly.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "paint/Painter.h"
#include "paint/Picture.h"
#include "paint/SequenceName.h"
#include "strokes/StrokeFile.h"
#include "toolkit/CommandLine.h"
#include "toolkit/PngFile.h"
#include "toolkit/Progress.h"
#include "toolkit/Stopwatch.h"

namespace {

const char* const kUsage =
    "usage: tessary-paint [options] IMAGE -o OUT.stroke\n"
    "       tessary-paint [options] --sequence FORMAT IMAGE... -o FOLDER\n"
    "\n"
    "Paints each picture (PNG or JPEG) as a stroke file of levels 3, 2 and 1 for the player. The photo is\n"
    "centre-cropped to 4:3 and resampled to the 512 x 256 canvas (the canvas is shown stretched over a 4:3\n"
    "screen, so the photo appears undistorted). Strokes are chosen on a simulation of the player's own canvas:\n"
    "its stamp geometry, brush texture, stroke alpha and blending, in its frame order; the brush colour's\n"
    "random jitter cannot be known and is left out.\n"
    "\n"
    "With --sequence, picture i (from 1) becomes FOLDER/FORMAT(i).stroke, and each picture is painted over the\n"
    "previous one's canvas, only where it differs. FORMAT is a printf pattern with exactly one integer\n"
    "conversion, as the player's scenes name their pictures (kir%02i, tst%02i, k%i).\n"
    "\n"
    "Options:\n"
    "  -o OUT                      the stroke file, or with --sequence the folder (made if missing)\n"
    "  --sequence FORMAT           paint a sequence (see above)\n"
    "  --size-factor F             the scene's size factor on every stamp, 0.05 to 4 (default 1; second\n"
    "                              sequence: 1.5)\n"
    "  --color-factor F            the scene's colour factor on green and red (default 1; 0 leaves them;\n"
    "                              opening sequence: 2)\n"
    "  --max-strokes L3,L2,L1      strokes per level at most (default and limit 2999,2999,2999)\n"
    "  --frames-per-picture N      fewer strokes, so that a picture completes in N frames at the player's\n"
    "                              budgets (50, 100 and 150 strokes of levels 3, 2, 1 a frame)\n"
    "  --method optimized|classic  optimized (default): each stroke placed, shaped and coloured where it lowers\n"
    "                              the error the most; classic: the classic coarse-to-fine curved-stroke\n"
    "                              painter, as a baseline\n"
    "  --target screen|canvas      screen (default): what the viewer sees (the canvas composited over the\n"
    "                              paper) matches the photo as far as the paper allows; canvas: the canvas\n"
    "                              itself matches the photo\n"
    "  --threads N                 threads to paint with (default: every processor)\n"
    "  --seed N                    varies where strokes start (default 1; the same seed, the same strokes)\n"
    "  --preview DIR               also write NAME.png (the screen, 4:3) and NAME-canvas.png (the canvas) of\n"
    "                              each result into DIR (made if missing)\n"
    "  --data DIR                  the folder that holds Data/ with brushA1.tga and canvas.jpg (default: the\n"
    "                              working directory)\n"
    "  --help                      this text\n"
    "\n"
    "Per picture, stdout gets the strokes per level, the file's bytes, the frames the player needs, and the\n"
    "PSNR of the simulated canvas against its target and of the simulated screen against the photo. Sequences\n"
    "show their progress on stderr.\n"
    "\n"
    "Exit codes: 0 every file written; 1 an input that cannot be read or is not a picture, a bad FORMAT, Data\n"
    "textures that cannot be loaded, or an output that cannot be written (files are written whole or not at\n"
    "all; those of earlier pictures stay); 2 a bad command line.\n";

// `sequence` decides what `output` means: with it a folder, without it the one stroke file. The
// optionals keep "not given" apart from any text that was given.
struct Options {
    std::vector<std::string> images;
    std::string output;
    std::optional<std::string> sequence;
    std::optional<std::string> previewDir;
    std::string dataDir = ".";
    paint::PainterOptions painter;
};

// Prints the sentence and returns exit code 1, so that `main` can write `return failure(...)` at
// every step that can fail.
int failure(const std::string& message) {
    std::fprintf(stderr, "tessary-paint: %s\n", message.c_str());
    return 1;
}

// "L3,L2,L1": three counts, each 0 to the most a level may hold.
bool parseLevels(const std::string& s, std::array<int, 3>* out) {
    // For "2999,100,0" the commas at 4 and 8 end the first two counts, and the third takes all
    // that is left. A fourth count is refused that way: in "1,2,3,4" the last piece is "3,4",
    // where strtoll stops at the comma.
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = i < 2 ? s.find(',', at) : s.size();
        if (comma == std::string::npos) return false;
        const std::string count = s.substr(at, comma - at);
        char* end = nullptr;
        const long long v = std::strtoll(count.c_str(), &end, 10);
        // An empty piece, as in "1,,3", leaves `end` at its start. A number too large for long
        // long comes back as the largest one and fails the upper limit, so the cast below cannot
        // overflow.
        if (end == count.c_str() || *end != '\0' || v < 0 || v > strokes::kMaxStrokesPerSet) return false;
        (*out)[std::size_t(i)] = static_cast<int>(v);
        at = comma + 1;
    }
    return true;
}

// -1 when parsing succeeded, else the exit code.
int parseArguments(int argc, char** argv, Options* o) {
    toolkit::CommandLine args(argc, argv, "tessary-paint", kUsage);
    while (args.next()) {
        // Fresh for every argument, so no value carries over from an earlier option.
        std::string text;
        std::size_t pick = 0;
        long long seed = 0;
        if (args.is("-o")) {
            args.value(&o->output, "a file or folder name");
        } else if (args.is("--sequence")) {
            // Set only when a value was read, because the mere presence of `sequence` switches the
            // run to a folder of pictures.
            if (args.value(&text, "a name format")) o->sequence = text;
        } else if (args.is("--preview")) {
            if (args.value(&text, "a folder")) o->previewDir = text;
        } else if (args.is("--data")) {
            args.value(&o->dataDir, "a folder");
        } else if (args.is("--size-factor")) {
            args.number(&o->painter.sizeFactor, paint::kMinSizeFactor, paint::kMaxSizeFactor);
        } else if (args.is("--color-factor")) {
            args.number(&o->painter.colorFactor, -16.0, 16.0);
        } else if (args.is("--max-strokes")) {
            if (args.value(&text, "three counts L3,L2,L1") && !parseLevels(text, &o->painter.maxStrokes))
                args.fail("--max-strokes needs three counts L3,L2,L1, each 0 to " +
                          std::to_string(strokes::kMaxStrokesPerSet) + ", not " + text);
        } else if (args.is("--frames-per-picture")) {
            args.wholeNumber(&o->painter.framesPerPicture, 1, 1000000);
        } else if (args.is("--method")) {
            // `pick` is the position in the list, so the order of the names matters here: 0 is
            // optimized, 1 is classic.
            if (args.choice({"optimized", "classic"}, &pick))
                o->painter.method = pick == 1 ? paint::Method::Classic : paint::Method::Optimized;
        } else if (args.is("--target")) {
            if (args.choice({"screen", "canvas"}, &pick))
                o->painter.target = pick == 1 ? paint::Target::Canvas : paint::Target::Screen;
        } else if (args.is("--threads")) {
            args.wholeNumber(&o->painter.threads, 1, 1024);
        } else if (args.is("--seed")) {
            // The upper bound is the largest 32-bit value, so the cast keeps every seed it lets
            // through.
            if (args.wholeNumber(&seed, 0, 0xFFFFFFFFll)) o->painter.seed = static_cast<std::uint32_t>(seed);
        } else if (!args.isOption()) {
            // Pictures are kept in the order given, which in a sequence is also the order in which
            // they are numbered and painted over each other.
            o->images.push_back(args.argument());
        } else {
            args.unknown();
        }
    }
    if (o->images.empty()) args.fail("no picture given");
    if (o->output.empty()) args.fail("no output given (-o)");
    // Without a format there is a single output path, and each further picture would go to the
    // same file.
    if (!o->sequence && o->images.size() > 1) args.fail("several pictures need --sequence FORMAT");
    // -1 tells `main` to go on; it is the one negative result, so `code >= 0` there means leave.
    return args.stopped() ? args.exitCode() : -1;
}

// Makes `dir` if it is missing and checks that files can be written into it.
bool prepareFolder(const std::string& dir, std::string* error) {
    // The error_code overloads report through `ec` instead of throwing, so a folder that cannot be
    // made ends in a sentence and exit code 1.
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) std::filesystem::create_directories(dir, ec);
    // Asked whether or not the folder was just made: this also refuses a path that exists but is a
    // plain file.
    if (!std::filesystem::is_directory(dir, ec)) {
        *error = dir + ": not a folder that can be made" + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    // Asks before any painting, so that a read-only folder is found now and not after the first
    // picture's work.
    if (access(dir.c_str(), W_OK) != 0) {
        *error = dir + ": the folder cannot be written";
        return false;
    }
    return true;
}

// Checks that a single stroke file can go to `path`. Unlike `prepareFolder` it makes nothing: the
// folder must exist already. A file that is already there is no objection.
bool prepareFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *error = path + ": a folder (give a file name, or use --sequence)";
        return false;
    }
    // A bare name such as "out.stroke" has an empty parent path, which stands for the working
    // directory.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec)) {
        *error = path + ": no folder " + folder.string();
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        *error = path + ": the folder " + folder.string() + " cannot be written";
        return false;
    }
    return true;
}

// The name previews are built on: "out/kir01.stroke" gives "kir01". Any other ending is kept, and
// so is a name that is nothing but ".stroke", which would otherwise become empty.
std::string stem(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".stroke") == 0) name.resize(name.size() - 7);
    return name;
}

// Writes the two previews of one picture; when the first fails, the second is not tried and
// `error` keeps the first one's reason.
bool writePreview(const paint::Painter& painter, const paint::PaintedPicture& painted, const std::string& dir,
                  const std::string& name, std::string* error) {
    // 512 x 384 is the screen's 4:3 shape, whereas the canvas preview below keeps the canvas's own
    // size and so looks squashed beside it.
    const paint::Image screen = paint::resample(painter.screenOf(painted.canvas), 512, 384);
    const std::filesystem::path base = std::filesystem::path(dir) / name;
    // The endings are appended to the whole name rather than put in place of an extension, so a
    // name with a dot in it, such as "a.b", stays whole: "a.b.png".
    return toolkit::writePng(base.string() + ".png", paint::toRgbBytes(screen), error) &&
           toolkit::writePng(base.string() + "-canvas.png",
                             toolkit::rgbFromBgra(painted.canvas.bgra.data(), painted.canvas.width,
                                                  painted.canvas.height),
                             error);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int code = parseArguments(argc, argv, &o); code >= 0) return code;

    // Everything that can be checked is checked before the first picture is painted.
    std::string error;
    if (o.sequence && !paint::checkNameFormat(*o.sequence, &error)) return failure(error);
    // Every picture is probed up front, so a bad last picture of a long sequence does not surface
    // only after all the others are painted.
    for (const std::string& image : o.images)
        if (!paint::probePicture(image, &error)) return failure(error);
    paint::PaintData data;
    if (!paint::loadPaintData(o.dataDir, &data, &error)) return failure(error);
    // Comes after the checks of the inputs because `prepareFolder` may create the folder: a bad
    // picture or missing textures then leave no new folder behind.
    if (o.sequence ? !prepareFolder(o.output, &error) : !prepareFile(o.output, &error)) return failure(error);
    if (o.previewDir && !prepareFolder(*o.previewDir, &error)) return failure(error);

    // One painter serves all pictures. `data` is declared before it and therefore outlives it.
    const paint::Painter painter(o.painter, data);
    // The last finished picture, whose canvas the next one is painted over; empty for the first
    // picture.
    std::optional<paint::PaintedPicture> previous;
    toolkit::Progress progress(o.sequence.has_value());  // a sequence shows its progress on stderr
    // Runs over the whole sequence, loading and writing included; `pictureClock` below is started
    // anew for each picture.
    const toolkit::Stopwatch sequenceClock;
    for (std::size_t i = 0; i < o.images.size(); ++i) {
        // Pictures are numbered from 1 while `i` counts from 0: with "kir%02i" the first image
        // becomes kir01.stroke in the output folder.
        const std::string path =
            o.sequence ? (std::filesystem::path(o.output) / (paint::sequenceName(*o.sequence, int(i) + 1) + ".stroke")).string()
                       : o.output;
        const std::string name = std::filesystem::path(path).filename().string();
        paint::Image photo;
        // The picture is read in full only now, so the run holds one photo at a time however long
        // the sequence is. A failure here ends the run, and the stroke files already written stay.
        if (!paint::loadPicture(o.images[i], &photo, &error)) return failure(error);
        const toolkit::Stopwatch pictureClock;
        // The null pointer tells the painter that there is no earlier canvas. The pointer goes
        // into `previous`, which is not replaced until the end of this round.
        paint::PaintedPicture painted =
            painter.paintPicture(paint::fitToCanvas(photo), previous ? &*previous : nullptr);
        // Taken before the file is written, so the time printed covers fitting and painting but
        // neither loading nor writing.
        const double seconds = pictureClock.seconds();
        // The sets go in the order levels 3, 2, 1, the same order the counts are printed in.
        const strokes::WriteResult written =
            strokes::writeStrokeFile(path, painted.strokes[0], painted.strokes[1], painted.strokes[2]);
        if (!written.ok) return failure(path + ": " + written.error);
        // Comes after the stroke file, so when a preview cannot be written the run ends with 1 but
        // the picture's stroke file is already there.
        if (o.previewDir && !writePreview(painter, painted, *o.previewDir, stem(path), &error)) return failure(error);

        const std::array<int, 3> counts = paint::strokeCounts(painted.strokes);
        std::printf("%s: strokes %d %d %d (levels 3 2 1), %zu bytes, %d frames, PSNR canvas %.2f dB, screen %.2f dB, "
                    "%.2f s\n",
                    name.c_str(), counts[0], counts[1], counts[2], painted.bytes(), painted.frames(),
                    painter.canvasPsnr(painted), painter.screenPsnr(painted), seconds);
        // Into a pipe or a file stdout is buffered in blocks; the flush lets each picture's line
        // appear as soon as the picture is done.
        std::fflush(stdout);
        char line[200];
        // snprintf cuts the text to the 200 bytes of `line`, so a very long file name only
        // shortens the progress line.
        std::snprintf(line, sizeof line, " %zu/%zu %s  %.1f s", i + 1, o.images.size(), name.c_str(),
                      sequenceClock.seconds());
        progress.show(toolkit::Progress::bar(i + 1, o.images.size()) + line);
        // Has to be the last use of `painted`: the move takes its contents, which the report and
        // the previews above still read.
        previous = std::move(painted);
    }
    progress.finish();
    return 0;
}
