/*
 * Paints every demo text alone on an offscreen canvas, reads it back as coverage from 0 to 1, and
 * derives the screen pixels inside the letters and in a ring around them. All the texts are
 * painted before the first mask is made, because a ring has to avoid the other texts of its scene.
 * The work on coverage is done in canvas pixels; only the finished lists are in screen pixels. A
 * failure inside the painting block is carried out in a flag, so the brush texture is still
 * released.
 */
#include "TextMasks.h"

#include <algorithm>

#include "display/BlendState.h"
#include "display/OffscreenDisplay.h"
#include "font/StrokeFontWriter.h"
#include "gfx/ReadBack.h"
#include "strokes/FileReader.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RenderPresets.h"

namespace measure {

namespace {

constexpr int kCanvasWidth = 512;
constexpr int kCanvasHeight = 256;

// Whether any pixel within `r` (a square) of (x, y) has `flag` set.
std::vector<std::uint8_t> grown(const std::vector<std::uint8_t>& flag, int r) {
    // A separate image, because marking in place would let freshly set pixels grow again.
    std::vector<std::uint8_t> out(flag.size(), 0);
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x) {
            if (!flag[static_cast<std::size_t>(y) * kCanvasWidth + x]) continue;
            // The square is cut at the canvas edge, so what lies outside never counts as flagged.
            for (int v = std::max(0, y - r); v <= std::min(kCanvasHeight - 1, y + r); ++v)
                for (int u = std::max(0, x - r); u <= std::min(kCanvasWidth - 1, x + r); ++u)
                    out[static_cast<std::size_t>(v) * kCanvasWidth + u] = 1;
        }
    return out;
}

// Screen pixels of the canvas pixels flagged (the canvas is stretched 2 x 3 over the screen).
std::vector<std::uint32_t> onScreen(const std::vector<std::uint8_t>& flag) {
    // Screen pixel (5, 7) looks up canvas pixel (2, 2) and is stored as 7 * 1024 + 5 = 7173; the
    // indices come out in rising order.
    std::vector<std::uint32_t> out;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (flag[static_cast<std::size_t>(y / 3) * kCanvasWidth + x / 2])
                out.push_back(static_cast<std::uint32_t>(y * kScreenWidth + x));
    return out;
}

}  // namespace

TextMask maskOf(const std::vector<float>& coverage, const std::vector<float>& others, float core, int shake, int gap,
                int reach) {
    std::vector<std::uint8_t> weak(coverage.size()), thin(coverage.size()), other(coverage.size(), 0);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        // Coverage read from bytes counts from 6 upwards, as 5 / 255 is just below 0.02; this
        // leaves out the faintest traces.
        weak[i] = coverage[i] > 0.02f;
        thin[i] = coverage[i] < core;
        // A shorter or empty `others` counts as no other text there.
        if (i < others.size()) other[i] = others[i] > 0.02f;
    }
    // Letters: strong coverage with no thin place within the shake; ring: near the text but clear of it and of
    // the other texts.
    const std::vector<std::uint8_t> nearThin = grown(thin, shake);
    // With a gap of 3 and a reach of 9 the ring holds the pixels 4 to 9 away from the text,
    // measured as squares.
    const std::vector<std::uint8_t> nearText = grown(weak, gap), reached = grown(weak, reach);
    const std::vector<std::uint8_t> nearOther = grown(other, gap);
    std::vector<std::uint8_t> letters(coverage.size()), around(coverage.size());
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        letters[i] = !nearThin[i];
        around[i] = reached[i] && !nearText[i] && !nearOther[i];
    }
    return {onScreen(letters), onScreen(around)};
}

// Adds to `out` without clearing it; on failure nothing is added, since the masks are made only
// after every text has been painted.
bool makeTextMasks(const std::string& root, std::vector<TextMask>* out, std::string* error) {
    display::OffscreenDisplay screen("tessary-measure");
    // The comma sets the message first and then makes false the returned value.
    if (!screen.ok()) return *error = screen.error(), false;
    gfx::Device& device = screen.device();
    const std::string brushPath = root + "/Data/brushA1.tga", fontPath = root + "/Data/font.txt";
    gfx::TextureId brushTexture = gfx::TextureId::None;
    if (gfx::failed(device.createTextureFromFile(brushPath.c_str(), &brushTexture)))
        return *error = brushPath + ": cannot be loaded as the brush", false;
    // Failures below set this instead of returning, so that control reaches the release of the
    // brush texture.
    bool ok = true;
    {
        // Scoped so that everything made on the device goes before the device does.
        display::BlendState blendState(device);
        surfaces::Brush brush(device);
        surfaces::Canvas canvas(device, 1);
        // Holds the addresses of the objects above, which are declared first and so outlive the
        // presets made from it.
        surfaces::PaintingSet set{&blendState, &brush, &canvas, brushTexture, gfx::TextureId::None};
        surfaces::RenderPresets presets(device, set);
        font::StrokeFontWriter writer;
        strokes::FileReader reader;
        if (!reader.open(fontPath.c_str())) {
            *error = fontPath + ": cannot be read as the font";
            ok = false;
        } else {
            writer.load(reader);
            reader.close();
        }
        // Entry t belongs to demoTexts()[t]; the second loop relies on this order.
        std::vector<std::vector<float>> coverages;
        for (const DemoText& text : demoTexts()) {
            if (!ok) break;
            canvas.beginPaint();
            presets.useDefaultState();
            // Opaque black under a white brush makes a colour channel read back directly as
            // coverage.
            device.clear(gfx::clearFlag::Target, 0xFF000000u, 1.0f, 0);
            brush.bind();
            brush.setColor(surfaces::Color(0xFFFFFFFFu), 0.0f);
            presets.setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
            presets.usePaintingPreset();
            writer.drawText(text.text, brush, text.x, text.y, text.size, text.brushScale);
            canvas.endPaint();
            std::uint32_t w = 0, h = 0;
            const std::vector<std::uint8_t> bgra = gfx::readTexturePixels(device, canvas.texture(), &w, &h);
            if (w != kCanvasWidth || h != kCanvasHeight) {
                *error = "the text canvas could not be read back";
                ok = false;
                break;
            }
            std::vector<float> coverage(static_cast<std::size_t>(w) * h);
            // Byte 2 of each BGRA pixel is red; 255 becomes a coverage of 1.
            for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = bgra[i * 4 + 2] / 255.0f;
            coverages.push_back(std::move(coverage));
        }
        const std::vector<DemoText>& texts = demoTexts();
        // ok is tested first because after a failure there are fewer coverages than texts.
        for (std::size_t t = 0; ok && t < texts.size(); ++t) {
            std::vector<float> others(coverages[t].size(), 0.0f);
            // Takes the strongest coverage of the scene's other texts, even of those written at
            // different times, so one mask serves all its frames.
            for (std::size_t u = 0; u < texts.size(); ++u)
                if (u != t && texts[u].scene == texts[t].scene)
                    for (std::size_t i = 0; i < others.size(); ++i) others[i] = std::max(others[i], coverages[u][i]);
            // The shake moves each place up to 0.3 grid units; the ring keeps a pixel of the brush's soft edge away.
            const int shake = static_cast<int>(0.3f * texts[t].size + 1.0f);
            // Size 3 gives a shake of 1, a gap of 3 and a reach of 9; size 5 gives 2, 4 and 10.
            out->push_back(maskOf(coverages[t], others, 0.6f, shake, shake + 2, shake + 8));
        }
    }
    device.release(brushTexture);
    return ok;
}

}  // namespace measure
