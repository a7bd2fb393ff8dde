// tessary-preview: paints stroke files one after the other with the player's own code (stroke playback and
// layer painting on the real GL device, headless) and writes the frame as the player shows it (the paper and
// the composited canvas) or the bare painting canvas.

#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/BlendState.h"
#include "display/Display.h"
#include "display/OffscreenDisplay.h"
#include "gfx/ReadBack.h"
#include "gfx/TextureFile.h"
#include "strokes/FileReader.h"
#include "strokes/LayerPainter.h"
#include "strokes/StrokeFile.h"
#include "strokes/StrokePlayback.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RenderPresets.h"
#include "toolkit/CommandLine.h"
#include "toolkit/PngFile.h"
#include "toolkit/WholeFile.h"

namespace {

const char* const kUsage =
    "usage: tessary-preview FILE.stroke... -o OUT.png [options]\n"
    "\n"
    "Paints the stroke files one after the other, each over the canvas the previous one left, exactly as the\n"
    "player paints a picture sequence (its stroke playback and layer painting on its GL device, headless), and\n"
    "writes the frame the player shows once the last picture has been held for a second: the paper with the\n"
    "canvas composited over it, 1024 x 768.\n"
    "\n"
    "Options:\n"
    "  -o OUT.png          the PNG to write (required)\n"
    "  --size-factor F     the scene's size factor: scales every stamp (default 1; the second sequence: 1.5)\n"
    "  --color-factor F    the scene's colour factor on green and red (default 1; 0 leaves them; the opening\n"
    "                      sequence: 2)\n"
    "  --data DIR          the folder that holds Data/ with brushA1.tga and canvas.jpg (default: the working\n"
    "                      directory)\n"
    "  --canvas-only       write the painting canvas itself (512 x 256) instead of the frame\n"
    "  --help              this text\n"
    "\n"
    "Exit codes: 0 written; 1 a file that cannot be read or is not a stroke file, textures that cannot be\n"
    "loaded, no graphics device, or an output that cannot be written (nothing is written then); 2 a bad\n"
    "command line.\n";

// Frames composited after the last picture: the composite converges toward the canvas frame by frame, as it
// does while the player holds a picture (60 frames: a second).
constexpr int kHoldFrames = 60;
// A picture's strokes need at most 60 frames (2999 level-3 strokes at 50 a frame); more means something is wrong.
constexpr int kMaxFramesPerPicture = 1000;

struct Options {
    std::vector<std::string> files;
    std::string output;
    float sizeFactor = 1.0f;
    float colorFactor = 1.0f;
    std::string dataDir = ".";
    bool canvasOnly = false;
};

int failure(const std::string& message) {
    std::fprintf(stderr, "tessary-preview: %s\n", message.c_str());
    return 1;
}

// -1 when parsing succeeded, else the exit code.
int parseArguments(int argc, char** argv, Options* o) {
    toolkit::CommandLine args(argc, argv, "tessary-preview", kUsage);
    while (args.next()) {
        if (args.is("-o")) args.value(&o->output, "a file name");
        else if (args.is("--data")) args.value(&o->dataDir, "a folder");
        else if (args.is("--size-factor")) args.positiveNumber(&o->sizeFactor, 16.0);
        else if (args.is("--color-factor")) args.number(&o->colorFactor, -1e6, 1e6);
        else if (args.is("--canvas-only")) o->canvasOnly = true;
        else if (!args.isOption()) o->files.push_back(args.argument());
        else args.unknown();
    }
    if (o->files.empty()) args.fail("no stroke file given");
    if (o->output.empty()) args.fail("no output given (-o OUT.png)");
    return args.stopped() ? args.exitCode() : -1;
}

// The folder a new file at `path` would go into can take it.
bool writableFolder(const std::string& path, std::string* error) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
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

// Reads a texture through the device as the player loads it, after a check with a clear message.
gfx::TextureId loadTexture(gfx::Device& device, const std::string& path, std::string* error) {
    gfx::TextureImage image;
    if (!gfx::loadTextureFile(path.c_str(), &image, error)) {
        *error = path + ": " + *error + " (--data DIR names the folder that holds Data/; by default the working directory)";
        return gfx::TextureId::None;
    }
    gfx::TextureId texture = gfx::TextureId::None;
    if (gfx::failed(device.createTextureFromFile(path.c_str(), &texture))) {
        *error = path + ": the device cannot make a texture of it";
        return gfx::TextureId::None;
    }
    return texture;
}

// The player's painting set-up (its demo state, in small), on the device and textures it is given, which
// must outlive it.
struct PaintingRig {
    PaintingRig(gfx::Device& device, gfx::TextureId brushTexture, gfx::TextureId paperTexture)
        : blendState(device),
          brush(device),
          paintCanvas(device, 4),
          compositeCanvas(device, 0),
          levelCanvas(device, 4),
          set{&blendState, &brush, &paintCanvas, brushTexture, paperTexture},
          presets(device, set) {}

    // Plays one stroke file's bytes to completion as a sequence with no hold plays a picture, compositing after
    // every frame. False when the picture did not complete.
    bool paintPicture(const std::vector<std::uint8_t>& bytes, const strokes::PlaybackSettings& settings) {
        // The file as playback would have loaded it into the block.
        std::copy(bytes.begin(), bytes.end(), playback.block.get());
        playback.fileLoaded = true;
        playback.parsePending = true;
        const strokes::PaintingTools tools{levelCanvas, brush, presets, paintCanvas};
        for (int frame = 0; frame < kMaxFramesPerPicture; ++frame) {
            const strokes::PlaybackStep step = strokes::playStrokeFrame(playback, settings, tools, 0);
            composite();
            if (step.reachedPicture != 0) return true;
        }
        return false;
    }
    void composite() {
        presets.compositeCanvas(paintCanvas, compositeCanvas, 255, clearComposite);
        clearComposite = false;
    }

    display::BlendState blendState;
    surfaces::Brush brush;
    surfaces::Canvas paintCanvas;
    surfaces::Canvas compositeCanvas;
    surfaces::SourceImage levelCanvas;
    surfaces::PaintingSet set;
    surfaces::RenderPresets presets;
    strokes::StrokePlayback playback = strokes::makePlayerPlayback();
    bool clearComposite = true;
};

// Paints the files on `device` and reads back what the player would show (or the bare canvas): BGRA pixels
// and their size; empty with the reason in `error`.
std::vector<std::uint8_t> paintFiles(const Options& o, const std::vector<std::vector<std::uint8_t>>& files,
                                     gfx::Device& device, gfx::TextureId brushTexture, gfx::TextureId paperTexture,
                                     std::uint32_t* width, std::uint32_t* height, std::string* error) {
    PaintingRig rig(device, brushTexture, paperTexture);
    // A sequence that moves on at every completion and never ends; no file is opened (the blocks are filled
    // above), so the name is never used.
    const std::array<char, 128> noName{};
    const strokes::PlaybackSettings settings{noName, 0, UINT32_MAX,
                                             {strokes::kStrokeAlpha, o.sizeFactor, o.colorFactor}};
    rig.playback.startSequence();
    for (const std::vector<std::uint8_t>& bytes : files) {
        if (!rig.paintPicture(bytes, settings)) {
            *error = "a picture did not complete";
            return {};
        }
    }
    for (int i = 0; i < kHoldFrames; ++i) rig.composite();

    std::vector<std::uint8_t> pixels;
    if (o.canvasOnly) {
        pixels = gfx::readTexturePixels(device, rig.paintCanvas.texture(), width, height);
    } else {
        display::beginFrame();
        rig.presets.drawScreen(rig.compositeCanvas);
        pixels = gfx::readBackBufferPixels(device, width, height);
        display::endFrame();
    }
    if (pixels.empty()) *error = "cannot read the picture back from the device";
    return pixels;
}

int preview(const Options& o, const std::vector<std::vector<std::uint8_t>>& files) {
    display::OffscreenDisplay screen("tessary-preview");
    if (!screen.ok()) return failure(screen.error());
    gfx::Device& device = screen.device();
    const std::filesystem::path data = std::filesystem::path(o.dataDir) / "Data";
    std::string error;
    const gfx::TextureId brushTexture = loadTexture(device, (data / "brushA1.tga").string(), &error);
    if (brushTexture == gfx::TextureId::None) return failure("brush texture " + error);
    const gfx::TextureId paperTexture = loadTexture(device, (data / "canvas.jpg").string(), &error);
    if (paperTexture == gfx::TextureId::None) {
        device.release(brushTexture);
        return failure("paper texture " + error);
    }

    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint8_t> pixels =
        paintFiles(o, files, device, brushTexture, paperTexture, &width, &height, &error);
    int status = 1;
    if (pixels.empty()) {
        failure(error);
    } else if (!toolkit::writePng(o.output,
                                  toolkit::rgbFromBgra(pixels.data(), static_cast<int>(width), static_cast<int>(height)),
                                  &error)) {
        failure(error);
    } else {
        status = 0;
    }
    device.release(paperTexture);
    device.release(brushTexture);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int code = parseArguments(argc, argv, &options); code >= 0) return code;

    // Everything that can be checked is checked before the device is made.
    std::vector<std::vector<std::uint8_t>> files;
    for (const std::string& path : options.files) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!toolkit::readWholeFile(path, &bytes, &error)) return failure(error);
        strokes::StrokeSet sets[3];
        if (!strokes::decodeStrokeFile(bytes.data(), bytes.size(), sets, &error))
            return failure(path + ": not a stroke file the player reads: " + error);
        files.push_back(std::move(bytes));
    }
    std::string error;
    if (!writableFolder(options.output, &error)) return failure(error);
    return preview(options, files);
}
