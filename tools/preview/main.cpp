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
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display/BlendState.h"
#include "display/Display.h"
#include "display/OffscreenDisplay.h"
#include "gfx/ReadBack.h"
#include "gfx/TextureFile.h"
#include "paint/Picture.h"
#include "platform/FrameClock.h"
#include "strokes/FileReader.h"
#include "strokes/LayerPainter.h"
#include "strokes/StrokeFile.h"
#include "strokes/StrokePlayback.h"
#include "strokes/StrokePool.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RenderPresets.h"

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

int usageError(const std::string& message) {
    std::fprintf(stderr, "tessary-preview: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "tessary-preview: %s\n", message.c_str());
    return 1;
}

bool parseFloat(const char* s, float* out) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s || *end != '\0' || !std::isfinite(v) || std::abs(v) > 1e6) return false;
    *out = static_cast<float>(v);
    return true;
}

// -1 when parsing succeeded, else the exit code.
int parseArguments(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "-o" || a == "--data") {
            if (!hasValue) return usageError(a + " needs a value");
            (a == "-o" ? o->output : o->dataDir) = argv[++i];
        } else if (a == "--size-factor" || a == "--color-factor") {
            float v = 0.0f;
            if (!hasValue || !parseFloat(argv[++i], &v)) return usageError(a + " needs a number");
            if (a == "--size-factor" && !(v > 0.0f && v <= 16.0f)) return usageError("--size-factor must be in (0, 16]");
            (a == "--size-factor" ? o->sizeFactor : o->colorFactor) = v;
        } else if (a == "--canvas-only") {
            o->canvasOnly = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else {
            o->files.push_back(a);
        }
    }
    if (o->files.empty()) return usageError("no stroke file given");
    if (o->output.empty()) return usageError("no output given (-o OUT.png)");
    return -1;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *error = path + ": a folder, not a stroke file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open";
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = path + ": cannot read";
        return false;
    }
    return true;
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

// Sounds the player would play at picture changes: a preview plays none.
struct Silence final : strokes::SoundCue {
    void playSound(int) override {}
};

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

    int status = 1;
    {
        // The player's painting set-up (its demo state, in small): made after the device, gone before it.
        display::BlendState blendState;
        surfaces::Brush brush;
        surfaces::Canvas paintCanvas(4);
        surfaces::Canvas compositeCanvas(0);
        surfaces::SourceImage levelCanvas(4);
        std::array<std::unique_ptr<strokes::StrokePool>, 4> pools;
        for (auto& pool : pools) pool = std::make_unique<strokes::StrokePool>(3000);
        std::vector<std::uint8_t> block(strokes::kStrokeBlockSize, 0);
        surfaces::PaintingSet set{&blendState, &brush, &paintCanvas, brushTexture, paperTexture};
        surfaces::RenderPresets presets(set);

        const float sizeFactor = o.sizeFactor, colorFactor = o.colorFactor;
        const std::array<std::uint32_t, 4> levelBudget{200, 150, 100, 50};
        const std::uint32_t strokeBudget = 500;
        std::uint32_t strokesThisFrame = 0;
        strokes::LayerPainting painting{{pools[0].get(), pools[1].get(), pools[2].get(), pools[3].get()},
                                        levelCanvas, brush, presets, sizeFactor, colorFactor, levelBudget,
                                        strokeBudget, strokesThisFrame};
        std::int32_t frameIndex = 1;
        bool parsePending = true, fileLoaded = false, sceneFinished = false;
        std::uint32_t loadTime = 0;
        const std::array<char, 128> nameFormat{};
        const std::uint32_t minFrameTime = 0, lastFrame = UINT32_MAX;
        const std::uint8_t strokeAlpha = 230;
        platform::FrameClock clock;
        Silence silence;
        strokes::StrokePlayback playback{painting,    paintCanvas, frameIndex,   parsePending,  fileLoaded,
                                         loadTime,    block.data(), nameFormat,  minFrameTime,  lastFrame,
                                         strokeAlpha, sceneFinished, clock,      silence,
                                         0 /* no cue: the sounds are silent here */};

        bool clearComposite = true;
        const auto composite = [&] {
            presets.compositeCanvas(paintCanvas, compositeCanvas, 255, clearComposite);
            clearComposite = false;
        };
        bool stuck = false;
        for (const std::vector<std::uint8_t>& bytes : files) {
            // The file as playback would have loaded it into the block.
            std::copy(bytes.begin(), bytes.end(), block.begin());
            fileLoaded = true;
            parsePending = true;
            const std::int32_t picture = frameIndex;
            int frames = 0;
            while (frameIndex == picture && frames++ < kMaxFramesPerPicture) {
                strokes::playStrokeFrame(playback, false);
                composite();
            }
            stuck = stuck || frameIndex == picture;
        }
        for (int i = 0; i < kHoldFrames; ++i) composite();

        std::vector<std::uint8_t> pixels;
        std::uint32_t width = 0, height = 0;
        if (o.canvasOnly) {
            pixels = gfx::readTexturePixels(device, paintCanvas.texture(), &width, &height);
        } else {
            display::beginFrame();
            presets.drawScreen(compositeCanvas);
            pixels = gfx::readBackBufferPixels(device, &width, &height);
            display::endFrame();
        }
        if (stuck) {
            failure("a picture did not complete");
        } else if (pixels.empty()) {
            failure("cannot read the picture back from the device");
        } else if (!paint::writePng(o.output, pixels.data(), static_cast<int>(width), static_cast<int>(height),
                                    &error)) {
            failure(error);
        } else {
            status = 0;
        }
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
        if (!readFile(path, &bytes, &error)) return failure(error);
        strokes::StrokeSet sets[3];
        if (!strokes::decodeStrokeFile(bytes.data(), bytes.size(), sets, &error))
            return failure(path + ": not a stroke file the player reads: " + error);
        files.push_back(std::move(bytes));
    }
    std::string error;
    if (!writableFolder(options.output, &error)) return failure(error);
    return preview(options, files);
}
