/*
 * Turns one line of text into a blended quad: glyphs are rasterised on the CPU into a pixel
 * buffer, which is uploaded to a texture and drawn through the caller's brush. The constructor
 * loads the font, then makes the texture; if either step fails, drawText returns at once. Each
 * drawText call rasterises and uploads again, so buffer and texture hold just the latest text.
 */
#include "demo/FontWriter.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "display/Assertion.h"
#include "display/BlendState.h"
#include "surfaces/Brush.h"
#include "toolkit/WholeFile.h"

namespace demo {

// stbtt_InitFont makes info point into the bytes of file, so file must stay unchanged while info
// is in use. One heap object holds both, so handing it to font_ moves neither.
struct FontWriter::FontData {
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float scale = 0.0f;
    int ascent = 0;
};

FontWriter::FontWriter(gfx::Device& device, std::uint32_t width, std::uint32_t height)
    : device_(device), line_(std::size_t{kLineWidth} * kLineHeight * 4, 0) {
    auto font = std::make_unique<FontData>();
    toolkit::FileError unread;  // the report of a font that cannot be read says no more than of one that is bad
    toolkit::readWholeFile(kFontPath, &font->file, &unread);
    // The empty check comes first because stbtt_InitFont takes no length and would read a font
    // header from no data.
    if (font->file.empty() || !stbtt_InitFont(&font->info, font->file.data(), 0)) {
        TESSARY_REPORT("");
    } else {
        font->scale = stbtt_ScaleForPixelHeight(&font->info, static_cast<float>(kPixelHeight));
        int descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&font->info, &font->ascent, &descent, &gap);
        font_ = std::move(font);
    }
    if (font_ && gfx::failed(device_.createTexture(kLineWidth, kLineHeight, 0, gfx::Format::A8R8G8B8, &texture_))) {
        TESSARY_REPORT("");
        texture_ = gfx::TextureId::None;
    }
    area_ = {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

FontWriter::~FontWriter() {
    if (texture_ != gfx::TextureId::None) device_.release(texture_);
}

int FontWriter::rasterize(const char* text) {
    std::fill(line_.begin(), line_.end(), 0);
    if (!font_) return 0;
    const int baseline = static_cast<int>(static_cast<float>(font_->ascent) * font_->scale) + 2;
    float pen = 2.0f;
    // Room for one glyph, 32 bytes per row. Clamping w and h to these bounds keeps stb_truetype
    // inside the array; a larger glyph loses its right columns or bottom rows.
    unsigned char glyph[kLineHeight * 32];
    for (const char* c = text; *c && pen < kLineWidth - 2; ++c) {
        const int code = static_cast<unsigned char>(*c);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font_->info, code, &advance, &bearing);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&font_->info, code, font_->scale, font_->scale, &x0, &y0, &x1, &y1);
        const int w = std::min(x1 - x0, 32);
        const int h = std::min(y1 - y0, kLineHeight);
        if (w > 0 && h > 0) {
            stbtt_MakeCodepointBitmap(&font_->info, glyph, w, h, 32, font_->scale, font_->scale, code);
            // x0 and y0 are offsets from the pen and the baseline, with y pointing down: baseline
            // 16 and y0 -13 put the glyph's first row at 3.
            const int left = static_cast<int>(pen) + x0;
            const int top = baseline + y0;
            for (int y = 0; y < h; ++y) {
                const int ty = top + y;
                if (ty < 0 || ty >= kLineHeight) continue;
                for (int x = 0; x < w; ++x) {
                    const int tx = left + x;
                    if (tx < 0 || tx >= kLineWidth) continue;
                    std::uint8_t* p = &line_[(static_cast<std::size_t>(ty) * kLineWidth + tx) * 4];
                    p[0] = p[1] = p[2] = 255;
                    // Boxes of neighbouring glyphs can overlap, so the larger coverage wins; a
                    // plain store would let a later glyph's empty edge erase part of the earlier
                    // one.
                    p[3] = std::max(p[3], glyph[y * 32 + x]);
                }
            }
        }
        pen += static_cast<float>(advance) * font_->scale;
        if (c[1]) pen += font_->scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&font_->info, code, c[1]));
    }
    return std::min(static_cast<int>(pen), static_cast<int>(kLineWidth));
}

void FontWriter::drawText(const char* text, int x, int y, std::uint32_t color, surfaces::Brush& brush,
                          display::BlendState& blendState) {
    if (!valid()) return;
    rasterize(text);
    device_.fillTexture(texture_, line_.data());

    // Place the brush quad (-1..1) over the line's pixels of the 1024 x 768 target, with identity view and
    // projection: pixel (px, py) is at (px / 512 - 1, 1 - py / 384).
    const float sw = static_cast<float>(area_.right - area_.left);
    const float sh = static_cast<float>(area_.bottom - area_.top);
    const float halfW = static_cast<float>(kLineWidth) / sw;
    const float halfH = static_cast<float>(kLineHeight) / sh;
    // The translation places the quad's centre, hence the half line added to x and y. At (0, 0) on
    // 1024 x 768, cx is -0.5 and cy 0.96875; with half sizes 0.5 and 0.03125 the left edge lands
    // at -1 and the top edge at 1.
    const float cx = (static_cast<float>(x) + kLineWidth * 0.5f) / (sw * 0.5f) - 1.0f;
    const float cy = 1.0f - (static_cast<float>(y) + kLineHeight * 0.5f) / (sh * 0.5f);
    const gfx::Matrix identity = gfx::identityMatrix();
    device_.setTransform(gfx::TransformType::View, identity);
    device_.setTransform(gfx::TransformType::Projection, identity);
    device_.setTransform(gfx::TransformType::World,
                         gfx::multiply(gfx::scalingMatrix(halfW, halfH, 1.0f), gfx::translationMatrix(cx, cy, 0.0f)));
    blendState.setBlend(gfx::value::True, gfx::blend::SrcAlpha, gfx::blend::InvSrcAlpha);
    blendState.setStage0(gfx::textureOp::Modulate, gfx::textureArg::Texture, gfx::textureArg::Diffuse);
    blendState.setTexture0(texture_);
    brush.setColor(surfaces::Color(color), 0.0f);
    brush.bind();
    brush.draw();
}

}  // namespace demo
