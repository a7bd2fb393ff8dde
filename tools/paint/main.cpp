// tessary-paint: photos and photo sequences to stroke files, painted with the player's own stamps in the loop.
// A thin command line over paint::Painter (src/paint/Painter.h), which the asset build also calls directly.

#include <unistd.h>

#include <chrono>
#include <cmath>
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
#include "toolkit/PngFile.h"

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

struct Options {
    std::vector<std::string> images;
    std::string output;
    std::optional<std::string> sequence;
    std::optional<std::string> previewDir;
    std::string dataDir = ".";
    paint::PainterOptions painter;
};

int usageError(const std::string& message) {
    std::fprintf(stderr, "tessary-paint: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "tessary-paint: %s\n", message.c_str());
    return 1;
}

bool parseFloat(const char* s, double low, double high, float* out) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s || *end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
    *out = static_cast<float>(v);
    return true;
}

bool parseInt(const char* s, long long low, long long high, long long* out) {
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

bool parseLevels(const std::string& s, std::array<int, 3>* out) {
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = i < 2 ? s.find(',', at) : s.size();
        if (comma == std::string::npos) return false;
        long long v = 0;
        if (!parseInt(s.substr(at, comma - at).c_str(), 0, strokes::kMaxStrokesPerSet, &v)) return false;
        (*out)[std::size_t(i)] = static_cast<int>(v);
        at = comma + 1;
    }
    return true;
}

// -1 when parsing succeeded, else the exit code.
int parseArguments(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const bool takesValue = a == "-o" || a == "--sequence" || a == "--size-factor" || a == "--color-factor" ||
                                a == "--max-strokes" || a == "--frames-per-picture" || a == "--method" ||
                                a == "--target" || a == "--threads" || a == "--seed" || a == "--preview" ||
                                a == "--data";
        if (!takesValue) {
            if (a.size() > 1 && a[0] == '-') return usageError("unknown option " + a);
            o->images.push_back(a);
            continue;
        }
        if (i + 1 >= argc) return usageError(a + " needs a value");
        const char* v = argv[++i];
        long long n = 0;
        if (a == "-o") {
            o->output = v;
        } else if (a == "--sequence") {
            o->sequence = v;
        } else if (a == "--preview") {
            o->previewDir = v;
        } else if (a == "--data") {
            o->dataDir = v;
        } else if (a == "--size-factor") {
            if (!parseFloat(v, paint::kMinSizeFactor, paint::kMaxSizeFactor, &o->painter.sizeFactor))
                return usageError("--size-factor: a number from 0.05 to 4");
        } else if (a == "--color-factor") {
            if (!parseFloat(v, -16.0, 16.0, &o->painter.colorFactor)) return usageError("--color-factor: a number from -16 to 16");
        } else if (a == "--max-strokes") {
            if (!parseLevels(v, &o->painter.maxStrokes))
                return usageError("--max-strokes: three counts L3,L2,L1, each 0 to " +
                                  std::to_string(strokes::kMaxStrokesPerSet));
        } else if (a == "--frames-per-picture") {
            if (!parseInt(v, 1, 1000000, &n)) return usageError("--frames-per-picture: a whole number from 1");
            o->painter.framesPerPicture = static_cast<int>(n);
        } else if (a == "--method") {
            const std::string m = v;
            if (m != "optimized" && m != "classic") return usageError("--method: optimized or classic");
            o->painter.method = m == "classic" ? paint::Method::Classic : paint::Method::Optimized;
        } else if (a == "--target") {
            const std::string t = v;
            if (t != "screen" && t != "canvas") return usageError("--target: screen or canvas");
            o->painter.target = t == "canvas" ? paint::Target::Canvas : paint::Target::Screen;
        } else if (a == "--threads") {
            if (!parseInt(v, 1, 1024, &n)) return usageError("--threads: a whole number from 1 to 1024");
            o->painter.threads = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!parseInt(v, 0, 0xFFFFFFFFll, &n)) return usageError("--seed: a whole number from 0 to 4294967295");
            o->painter.seed = static_cast<std::uint32_t>(n);
        }
    }
    if (o->images.empty()) return usageError("no picture given");
    if (o->output.empty()) return usageError("no output given (-o)");
    if (!o->sequence && o->images.size() > 1) return usageError("several pictures need --sequence FORMAT");
    return -1;
}

// Makes `dir` if it is missing and checks that files can be written into it.
bool prepareFolder(const std::string& dir, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) {
        *error = dir + ": not a folder that can be made" + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    if (access(dir.c_str(), W_OK) != 0) {
        *error = dir + ": the folder cannot be written";
        return false;
    }
    return true;
}

bool prepareFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *error = path + ": a folder (give a file name, or use --sequence)";
        return false;
    }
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

std::string stem(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".stroke") == 0) name.resize(name.size() - 7);
    return name;
}

bool writePreview(const paint::Painter& painter, const paint::PaintedPicture& painted, const std::string& dir,
                  const std::string& name, std::string* error) {
    const paint::Image screen = paint::resample(painter.screenOf(painted.canvas), 512, 384);
    const std::filesystem::path base = std::filesystem::path(dir) / name;
    return toolkit::writePng(base.string() + ".png", paint::toRgbBytes(screen), error) &&
           toolkit::writePng(base.string() + "-canvas.png",
                             toolkit::rgbFromBgra(painted.canvas.bgra.data(), painted.canvas.width,
                                                  painted.canvas.height),
                             error);
}

void showProgress(std::size_t done, std::size_t total, const std::string& name, double seconds) {
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(kWidth * done / std::max<std::size_t>(total, 1));
    std::string bar(std::size_t(filled), '=');
    if (filled < kWidth) bar += '>' + std::string(std::size_t(kWidth - filled - 1), ' ');
    const bool terminal = isatty(STDERR_FILENO) != 0;
    std::fprintf(stderr, "%s[%s] %zu/%zu %s  %.1f s%s", terminal ? "\r" : "", bar.c_str(), done, total, name.c_str(),
                 seconds, terminal ? (done == total ? "\n" : "") : "\n");
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int code = parseArguments(argc, argv, &o); code >= 0) return code;

    // Everything that can be checked is checked before the first picture is painted.
    std::string error;
    if (o.sequence && !paint::checkNameFormat(*o.sequence, &error)) return failure(error);
    for (const std::string& image : o.images)
        if (!paint::probePicture(image, &error)) return failure(error);
    paint::PaintData data;
    if (!paint::loadPaintData(o.dataDir, &data, &error)) return failure(error);
    if (o.sequence ? !prepareFolder(o.output, &error) : !prepareFile(o.output, &error)) return failure(error);
    if (o.previewDir && !prepareFolder(*o.previewDir, &error)) return failure(error);

    const paint::Painter painter(o.painter, data);
    std::optional<paint::PaintedPicture> previous;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < o.images.size(); ++i) {
        const std::string path =
            o.sequence ? (std::filesystem::path(o.output) / (paint::sequenceName(*o.sequence, int(i) + 1) + ".stroke")).string()
                       : o.output;
        const std::string name = std::filesystem::path(path).filename().string();
        paint::Image photo;
        if (!paint::loadPicture(o.images[i], &photo, &error)) return failure(error);
        const auto begun = std::chrono::steady_clock::now();
        paint::PaintedPicture painted =
            painter.paintPicture(paint::fitToCanvas(photo), previous ? &*previous : nullptr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        const strokes::WriteResult written =
            strokes::writeStrokeFile(path, painted.strokes[0], painted.strokes[1], painted.strokes[2]);
        if (!written.ok) return failure(path + ": " + written.error);
        if (o.previewDir && !writePreview(painter, painted, *o.previewDir, stem(path), &error)) return failure(error);

        const std::array<int, 3> counts = paint::strokeCounts(painted.strokes);
        std::printf("%s: strokes %d %d %d (levels 3 2 1), %zu bytes, %d frames, PSNR canvas %.2f dB, screen %.2f dB, "
                    "%.2f s\n",
                    name.c_str(), counts[0], counts[1], counts[2], painted.bytes(), painted.frames(),
                    painter.canvasPsnr(painted), painter.screenPsnr(painted), seconds);
        std::fflush(stdout);
        if (o.sequence)
            showProgress(i + 1, o.images.size(), name,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        previous = std::move(painted);
    }
    return 0;
}
