// tessary-textshot: paints lines of text with the stroke font, as the player paints its texts, and writes the
// canvas as a PNG. Headless (SDL's offscreen driver), on the real GL device, so the picture is the player's own.
// Characters the font lacks and lines that run past the canvas are warned about on stderr (see LineCheck.h).
//
// docs/text.png comes from:
//   build/tessary-textshot --font assets/font.txt -o docs/text.png --zoom 2 --size 5 "@8,4:abcdefghijklm"
//     "@8,48:nopqrstuvwxyz" --size 3 "@8,96:abcdefghijklm nopqrstuvwxyz" --size 5 "@8,126:zalte" --size 3
//     "@150,136:orvanel o" "@8,164:i might be old" "@260,164:next episode" "@8,192:but i paint"
//     "@260,192:dog and bear" "@8,220:myself beautiful"
//
// Exit codes: 0 the PNG was written (warnings or not), 1 it could not be (no device, no font, no brush, the file
// could not be written), 2 a bad command line.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LineCheck.h"

#include "display/BlendState.h"
#include "display/Display.h"
#include "display/OffscreenDisplay.h"
#include "font/StrokeFontWriter.h"
#include "gfx/ReadBack.h"
#include "strokes/FileReader.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RandomSource.h"
#include "surfaces/RenderPresets.h"
#include "toolkit/CommandLine.h"
#include "toolkit/PngFile.h"

namespace {

constexpr std::uint32_t kCanvasWidth = 512;
constexpr std::uint32_t kCanvasHeight = 256;
constexpr int kBrushSide = 64;

const char* const kUsage =
    "usage: tessary-textshot [options] TEXT...\n"
    "\n"
    "Paints each TEXT on its own line of a 512 x 256 canvas over a plain paper colour with the stroke font,\n"
    "exactly as the player paints its texts (same glyph splines, random shake, brush quad and painting state),\n"
    "and writes the canvas as a PNG. Runs headless on SDL's offscreen video driver.\n"
    "\n"
    "A TEXT may start with \"@X,Y:\" to place its pen at canvas (X, Y) instead of below the previous line.\n"
    "Options apply to the TEXTs that follow them:\n"
    "  --size S          canvas pixels per glyph grid unit (default 5; the player uses 5 and 3)\n"
    "  --brush-scale B   brush quad scale (default: 4 at size 5 and above, else 3, as the player pairs them)\n"
    "Options for the whole picture:\n"
    "  --font FILE       font file (default assets/font.txt)\n"
    "  --brush FILE      brush texture (TGA, PNG or JPEG); default: a soft round 64 x 64 brush made here\n"
    "  --color 0xAARRGGBB  text colour (default 0xFF000000)\n"
    "  --jitter J        colour jitter of the brush corners (default 200, as the player's text passes)\n"
    "  --passes N        paint everything N times, as N frames of the player do (default 1)\n"
    "  --paper 0xRRGGBB  paper colour (default 0xEDE3CC)\n"
    "  --zoom Z          write the PNG Z times larger, pixels repeated (default 1)\n"
    "  -o FILE           output PNG (default text.png)\n"
    "  --help            this text\n"
    "\n"
    "Characters the font has no glyph for, and lines that run past the canvas, are named on stderr; the PNG is\n"
    "written all the same. Exit codes: 0 written, 1 not written (no device, font or brush, or the file could not\n"
    "be written), 2 bad command line.\n";

struct Line {
    std::string text;
    float size = 5.0f;
    float brushScale = 4.0f;
    bool placed = false;
    float x = 0.0f, y = 0.0f;
};

struct Options {
    std::vector<Line> lines;
    std::string font = "assets/font.txt";
    std::string brush;
    std::string output = "text.png";
    std::uint32_t color = 0xFF000000u;
    float jitter = 200.0f;
    int passes = 1;
    std::uint32_t paper = 0xEDE3CCu;
    int zoom = 1;
};

// A colour word: hexadecimal with 0x, or decimal.
bool parseWord(const std::string& text, std::uint32_t* out) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (end == text.c_str() || *end != '\0' || v > 0xFFFFFFFFull) return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

// A TEXT, with its "@X,Y:" placement taken off, painted at the size and brush scale in force.
Line textLine(const std::string& argument, float size, float brushScale) {
    Line line;
    line.text = argument;
    line.size = size;
    line.brushScale = brushScale > 0.0f ? brushScale : (size >= 5.0f ? 4.0f : 3.0f);
    float x = 0.0f, y = 0.0f;
    int consumed = 0;
    if (argument[0] == '@' && std::sscanf(argument.c_str(), "@%f,%f:%n", &x, &y, &consumed) == 2 && consumed > 0) {
        line.placed = true;
        line.x = x;
        line.y = y;
        line.text = argument.substr(static_cast<std::size_t>(consumed));
    }
    return line;
}

// Returns -1 when parsing succeeded, else the exit code.
int parseArguments(int argc, char** argv, Options* o) {
    toolkit::CommandLine args(argc, argv, "tessary-textshot", kUsage);
    float size = 5.0f;
    float brushScale = 0.0f;  // 0: paired with the size
    while (args.next()) {
        std::string word;
        if (args.is("--size")) {
            args.positiveNumber(&size, 100.0);
        } else if (args.is("--brush-scale")) {
            args.positiveNumber(&brushScale, 100.0);
        } else if (args.is("--jitter")) {
            args.number(&o->jitter, 0.0, 1000.0);
        } else if (args.is("--passes")) {
            args.wholeNumber(&o->passes, 1, 1000);
        } else if (args.is("--zoom")) {
            args.wholeNumber(&o->zoom, 1, 8);
        } else if (args.is("--color") || args.is("--paper")) {
            if (args.value(&word, "a colour word (0xAARRGGBB)") &&
                !parseWord(word, args.is("--color") ? &o->color : &o->paper))
                args.fail(args.argument() + " needs a colour word (0xAARRGGBB), not " + word);
        } else if (args.is("--font")) {
            args.value(&o->font, "a file name");
        } else if (args.is("--brush")) {
            args.value(&o->brush, "a file name");
        } else if (args.is("-o")) {
            args.value(&o->output, "a file name");
        } else if (args.argument().rfind("--", 0) == 0) {
            args.unknown();  // a word with one dash is a text
        } else {
            o->lines.push_back(textLine(args.argument(), size, brushScale));
        }
    }
    if (o->lines.empty()) args.fail("no text given");
    return args.stopped() ? args.exitCode() : -1;
}

// A soft round dab: white, alpha falling smoothly from the middle to nothing at the rim. BGRA bytes.
std::vector<std::uint8_t> softRoundBrush() {
    std::vector<std::uint8_t> bgra(kBrushSide * kBrushSide * 4);
    for (int y = 0; y < kBrushSide; ++y) {
        for (int x = 0; x < kBrushSide; ++x) {
            const double dx = (x + 0.5) / (kBrushSide / 2.0) - 1.0;
            const double dy = (y + 0.5) / (kBrushSide / 2.0) - 1.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            double a = r >= 1.0 ? 0.0 : 1.0 - r;
            a = a * a * (3.0 - 2.0 * a);  // smoothstep: a full middle, a soft edge
            std::uint8_t* p = &bgra[(y * kBrushSide + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0));
        }
    }
    return bgra;
}

// The brush from `path`, or the soft round one made here.
gfx::TextureId loadBrush(gfx::Device& device, const std::string& path) {
    gfx::TextureId texture = gfx::TextureId::None;
    if (!path.empty()) {
        if (gfx::failed(device.createTextureFromFile(path.c_str(), &texture))) return gfx::TextureId::None;
        return texture;
    }
    if (gfx::failed(device.createTexture(kBrushSide, kBrushSide, 0, gfx::Format::A8R8G8B8, &texture)))
        return gfx::TextureId::None;
    if (gfx::failed(device.fillTexture(texture, softRoundBrush().data()))) {
        device.release(texture);
        return gfx::TextureId::None;
    }
    return texture;
}

bool loadFont(font::StrokeFontWriter& writer, const std::string& path) {
    strokes::FileReader reader;
    if (!reader.open(path.c_str())) return false;
    writer.load(reader);
    return true;
}

// The canvas read back and written as a PNG, `o.zoom` times larger; false with `error` when it cannot be.
bool writeCanvas(gfx::Device& device, gfx::TextureId texture, const Options& o, std::string* error) {
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint8_t> bgra = gfx::readTexturePixels(device, texture, &width, &height);
    if (bgra.empty() || width != kCanvasWidth || height != kCanvasHeight) {
        *error = "cannot read the canvas back from the device";
        return false;
    }
    const toolkit::Image rgb = toolkit::rgbFromBgra(bgra.data(), kCanvasWidth, kCanvasHeight);
    return toolkit::writePng(o.output, o.zoom > 1 ? toolkit::enlarged(rgb, o.zoom) : rgb, error);
}

// Where each line's pen starts, as render() places them.
struct Pen {
    float x, y;
};
std::vector<Pen> pens(const Options& o) {
    std::vector<Pen> out;
    float y = 8.0f;
    for (const Line& line : o.lines) {
        if (line.placed) y = line.y;
        out.push_back({line.placed ? line.x : 8.0f, y});
        y += 10.0f * line.size;  // seven rows, two of descender, one of leading
    }
    return out;
}

void warnAboutLines(const font::StrokeFontWriter& writer, const Options& o) {
    const std::vector<Pen> at = pens(o);
    for (std::size_t i = 0; i < o.lines.size(); ++i) {
        const Line& line = o.lines[i];
        const textshot::LineCheck check =
            textshot::checkLine(writer, line.text, at[i].x, at[i].y, line.size, kCanvasWidth, kCanvasHeight);
        for (const std::string& warning :
             textshot::lineWarnings(static_cast<int>(i) + 1, line.text, check, kCanvasWidth, kCanvasHeight))
            std::fprintf(stderr, "tessary-textshot: %s\n", warning.c_str());
    }
}

int render(const Options& o) {
    display::OffscreenDisplay screen("tessary-textshot");
    gfx::Device* device = screen.ok() ? &screen.device() : nullptr;
    int status = 1;
    if (!device) {
        std::fprintf(stderr, "tessary-textshot: %s\n", screen.error().c_str());
    } else {
        // Scoped so that everything made on the device goes before the device does.
        display::BlendState blendState(*device);
        surfaces::Brush brush(*device);
        surfaces::Canvas canvas(*device, 1);
        surfaces::PaintingSet set{&blendState, &brush, &canvas, loadBrush(*device, o.brush), gfx::TextureId::None};
        surfaces::RenderPresets presets(*device, set);
        font::StrokeFontWriter writer;
        if (set.brushTexture == gfx::TextureId::None) {
            std::fprintf(stderr, "tessary-textshot: cannot make the brush texture%s%s\n",
                         o.brush.empty() ? "" : " from ", o.brush.c_str());
        } else if (!loadFont(writer, o.font)) {
            // The reader has said which file and why.
        } else {
            warnAboutLines(writer, o);
            canvas.beginPaint();
            presets.useDefaultState();
            device->clear(gfx::clearFlag::Target, 0xFF000000u | o.paper, 1.0f, 0);
            for (int pass = 0; pass < o.passes; ++pass) {
                // The player's text pass: bind, colour, view, preset, then the texts.
                brush.bind();
                brush.setColor(surfaces::Color(o.color), o.jitter);
                presets.setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
                presets.usePaintingPreset();
                const std::vector<Pen> at = pens(o);
                for (std::size_t i = 0; i < o.lines.size(); ++i)
                    writer.drawText(o.lines[i].text.c_str(), brush, at[i].x, at[i].y, o.lines[i].size,
                                    o.lines[i].brushScale);
            }
            canvas.endPaint();
            std::string error;
            if (writeCanvas(*device, canvas.texture(), o, &error)) {
                status = 0;
            } else {
                std::fprintf(stderr, "tessary-textshot: %s\n", error.c_str());
            }
        }
        if (set.brushTexture != gfx::TextureId::None) device->release(set.brushTexture);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int code = parseArguments(argc, argv, &options); code >= 0) return code;
    return render(options);
}
