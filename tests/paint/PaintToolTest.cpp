// The painting tools as programs: what tessary-paint writes and says, and how both tools refuse bad input.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PaintFixtures.h"
#include "paint/Picture.h"
#include "strokes/StrokeFile.h"
#include "support/RunProgram.h"
#include "support/ScratchDirectory.h"
#include "toolkit/PngFile.h"

namespace {

using testing_support::builtProgram;
using testing_support::ProgramRun;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

// Reads the whole file in binary mode, so that no platform translates line endings inside it. A
// file that cannot be opened gives an empty vector and no error: callers learn of it only from
// what they do with the bytes.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small 4:3 photo of the test picture.
std::string writePhoto(const ScratchDirectory& dir, const std::string& name, bool changed = false) {
    // The 512 x 256 canvas picture is resampled to the 4:3 shape of a photo, 3.2 canvas pixels to
    // a photo pixel across and about 2.1 down. Being 4:3 already, it loses nothing to the centre
    // crop when the tool fits it to the canvas again.
    paint::Image photo = paint::resample(paint_test::shapesPicture(), 160, 120);
    // Only green changes, in a block of 50 x 30 photo pixels. The gradient there has a green of
    // about 183 to 196, so 20 is far outside what painting noise could explain.
    if (changed)
        for (int y = 80; y < 110; ++y)
            for (int x = 100; x < 150; ++x) photo.at(x, y)[1] = 20.0f;
    std::string error;
    // EXPECT rather than ASSERT, because googletest's fatal assertions need a function that
    // returns void.
    EXPECT_TRUE(toolkit::writePng(dir.file(name), paint::toRgbBytes(photo), &error)) << error;
    return dir.file(name);
}

// Puts the test's own arguments after the shared ones. A case that passes its own --max-strokes
// therefore gives the option twice, and its refusal depends on the later value being looked at.
// The shared budget of 10, 30 and 60 strokes keeps each run short.
std::vector<std::string> paintCommand(std::vector<std::string> args) {
    std::vector<std::string> argv{builtProgram("tessary-paint"), "--data", paint_test::fixtureDir(),
                                  "--max-strokes", "10,30,60", "--threads", "2"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// A command line a tool must refuse: with this exit code, saying this on stderr, writing nothing into `out`.
struct Refusal {
    // Names the case in failure messages; it plays no part in the run.
    const char* what;
    std::vector<std::string> argv;
    // In the cases below, 1 goes with files, folders and name formats that will not do, and 2 with
    // options that are unknown, out of range, missing or do not go together.
    int exitCode;
    std::string says;
};

// Runs each command and checks it with non-fatal expectations, so one bad case does not hide the
// rest. `out` must exist and be empty beforehand, as is_empty throws on a missing path. It is
// shared by the whole list: a file left by one case also fails the cases after it.
void expectRefusals(const std::vector<Refusal>& cases, const std::string& out) {
    for (const Refusal& c : cases) {
        const ProgramRun run = runProgram(c.argv);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(out)) << c.what;
    }
}

// Adds up the three stroke sets of a file. When decoding fails the test is marked as failed, but a
// count still comes back and the caller goes on.
int strokeCount(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    strokes::StrokeSet sets[3];
    std::string error;
    EXPECT_TRUE(strokes::decodeStrokeFile(bytes.data(), bytes.size(), sets, &error)) << path << ": " << error;
    return static_cast<int>(sets[0].size() + sets[1].size() + sets[2].size());
}

TEST(PaintTool, PaintsOnePictureAndReportsIt) {
    ScratchDirectory dir;
    const std::string photo = writePhoto(dir, "photo.png");
    const ProgramRun run = runProgram(paintCommand({photo, "-o", dir.file("photo.stroke")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(strokeCount(dir.file("photo.stroke")), 20);
    // The three numbers equal the budgets set in paintCommand, so changing those means changing
    // this text. The line is searched in pieces so that the byte count and the decibels between
    // them may vary.
    EXPECT_NE(run.out.find("photo.stroke: strokes 10 30 60 (levels 3 2 1), "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" bytes, 1 frames, PSNR canvas "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" dB, screen "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");  // no progress bar for one picture
}

TEST(PaintTool, PaintsASequenceOverItselfWithProgressAndPreviews) {
    ScratchDirectory dir;
    // `b` is the same picture as `a` under a name with two extensions, and `c` differs in one
    // block. The order matters, as each picture is painted over the one before.
    const std::string a = writePhoto(dir, "a.png"), b = writePhoto(dir, "b.jpg.png"), c = writePhoto(dir, "c.png", true);
    // The outputs take their names from the format and the position, counted from 1: kir01 to
    // kir03. The test creates neither the preview folder nor out/Data, so both have to come from
    // the run.
    const ProgramRun run = runProgram(paintCommand({"--sequence", "kir%02i", "--preview", dir.file("look"), a, b, c,
                                                    "-o", dir.file("out/Data")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const int first = strokeCount(dir.file("out/Data/kir01.stroke"));
    const int same = strokeCount(dir.file("out/Data/kir02.stroke"));
    const int changed = strokeCount(dir.file("out/Data/kir03.stroke"));
    EXPECT_GT(first, 50);
    // Two strokes of slack: painting over an equal picture need not give exactly none.
    EXPECT_LE(same, 2) << "the second picture is the first again";
    EXPECT_GT(changed, same);
    // Only where the third picture differs: photo (100..150, 80..110) of 160 x 120 is canvas (320..480, 171..235).
    const std::vector<std::uint8_t> bytes = readBytes(dir.file("out/Data/kir03.stroke"));
    strokes::StrokeSet sets[3];
    std::string error;
    ASSERT_TRUE(strokes::decodeStrokeFile(bytes.data(), bytes.size(), sets, &error));
    for (const strokes::StrokeSet& set : sets)
        for (const strokes::StrokeRecord& record : set)
            for (const strokes::FilePoint& p : record.points) {
                // The left edge is 100 x 512 / 160 = 320 and the top edge 80 x 256 / 120 = 170.7,
                // with 8 canvas pixels of slack for both.
                EXPECT_GE(p.x, 320.0f - 8.0f);
                EXPECT_GE(p.y, 171.0f - 8.0f);
            }
    for (const char* name : {"kir01.png", "kir01-canvas.png", "kir03.png", "kir03-canvas.png"}) {
        paint::Image image;
        std::string error;
        EXPECT_TRUE(paint::loadPicture(dir.file(std::string("look/") + name), &image, &error)) << error;
        EXPECT_EQ(image.width, 512) << name;
        // Each picture has two previews: the canvas at its own 512 x 256, and the screen view
        // stretched to 4:3, 512 x 384.
        EXPECT_EQ(image.height, std::string(name).find("canvas") != std::string::npos ? 256 : 384) << name;
    }
    for (const char* name : {"kir01.stroke:", "kir02.stroke:", "kir03.stroke:"})
        EXPECT_NE(run.out.find(name), std::string::npos) << run.out;
    // Progress goes to stderr and the report to stdout, so each can be checked without the other.
    EXPECT_NE(run.err.find("] 3/3 kir03.stroke"), std::string::npos) << run.err;
}

TEST(PaintTool, BadInputIsRefusedAndNothingIsWritten) {
    ScratchDirectory dir;
    // A good picture, so that the cases using it can fail only for the one thing they get wrong.
    const std::string photo = writePhoto(dir, "photo.png");
    const std::string text = dir.writeText("text.png", "no picture here");
    // A PNG signature and header with width and height both 0: the type is recognisable, yet there
    // is nothing to paint.
    const std::string zero = dir.write("zero.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I',
                                                    'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0, 0, 0, 0, 0});
    // Kept apart from the input files, which lie one level up, so that expectRefusals can ask for
    // an empty folder.
    std::filesystem::create_directory(dir.file("out"));
    const std::string out = dir.file("out/x.stroke");
    // The case without Data builds its own command line, since paintCommand already points --data
    // at the fixtures. The stroke budget of 3000 is one more than the 2999 that the painter's own
    // tests ask for.
    expectRefusals({
        {"missing picture", paintCommand({dir.file("none.png"), "-o", out}), 1, "none.png: cannot open"},
        {"not a picture", paintCommand({text, "-o", out}), 1, "text.png: not a picture"},
        {"no pixels", paintCommand({zero, "-o", out}), 1, "zero.png: not a picture"},
        {"format without a number", paintCommand({"--sequence", "kir", photo, "-o", dir.file("out")}), 1,
         "no integer conversion"},
        {"format with two", paintCommand({"--sequence", "k%i%i", photo, "-o", dir.file("out")}), 1,
         "more than one conversion"},
        {"format with a folder", paintCommand({"--sequence", "../k%i", photo, "-o", dir.file("out")}), 1, "'/'"},
        {"output folder missing", paintCommand({photo, "-o", dir.file("none/x.stroke")}), 1, "no folder"},
        {"output is a folder", paintCommand({photo, "-o", dir.file("out")}), 1, "a folder"},
        {"sequence output is a file", paintCommand({"--sequence", "k%i", photo, "-o", photo}), 1, "not a folder"},
        {"no Data", {builtProgram("tessary-paint"), "--data", dir.path().string(), photo, "-o", out}, 1,
         "brush texture"},
        {"two pictures, one file", paintCommand({photo, photo, "-o", out}), 2, "--sequence"},
        {"unknown option", paintCommand({"--colour", "2", photo, "-o", out}), 2, "unknown option --colour"},
        {"too many strokes", paintCommand({"--max-strokes", "3000,1,1", photo, "-o", out}), 2, "--max-strokes"},
        {"unknown method", paintCommand({"--method", "best", photo, "-o", out}), 2, "--method"},
        {"no output", paintCommand({photo}), 2, "no output"},
    }, dir.file("out"));
    const ProgramRun help = runProgram({builtProgram("tessary-paint"), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: tessary-paint"), std::string::npos);
}

TEST(PreviewTool, BadInputIsRefusedAndNothingIsWritten) {
    ScratchDirectory dir;
    const std::string text = dir.writeText("text.stroke", "not strokes");
    // Three empty sets still make a valid file, so a refusal of `good` must come from the output
    // path, the data folder or the options.
    const std::string good = dir.write("good.stroke", strokes::encodeStrokeFile({}, {}, {}));
    std::filesystem::create_directory(dir.file("out"));
    const std::string out = dir.file("out/x.png");
    const std::string preview = builtProgram("tessary-preview");
    // The brush path is joined with the filesystem's own operator so that its separators match
    // those the tool prints on this platform.
    expectRefusals({
        {"missing file", {preview, dir.file("none.stroke"), "-o", out}, 1, "none.stroke: cannot open"},
        {"not strokes", {preview, text, "-o", out}, 1, "text.stroke: not a stroke file"},
        {"a folder", {preview, dir.path().string(), "-o", out}, 1, "a folder"},
        {"output folder missing", {preview, good, "-o", dir.file("none/x.png")}, 1, "no folder"},
        {"no Data", {preview, "--data", dir.path().string(), good, "-o", out}, 1,
         "brush texture " + (dir.path() / "Data" / "brushA1.tga").string() + ": "},
        {"no file", {preview, "-o", out}, 2, "no stroke file"},
        {"no output", {preview, good}, 2, "no output"},
        {"bad factor", {preview, "--size-factor", "0", good, "-o", out}, 2, "--size-factor"},
    }, dir.file("out"));
    const ProgramRun help = runProgram({preview, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: tessary-preview"), std::string::npos);
}

}  // namespace
