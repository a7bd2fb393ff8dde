/*
 * Decodes the brush and paper textures, checks both before writing either to out, and reduces the
 * brush to one alpha-weighted mean colour.
 */
#include "paint/PaintData.h"

#include <filesystem>

#include "gfx/TextureFile.h"

namespace paint {

// Sums each channel times alpha, then divides by the summed alpha, so transparent pixels do not
// count: red 200 at alpha 255 beside red 100 at alpha 0 gives 200, not 150.
std::array<float, 3> BrushTexture::meanColor() const {
    double sum[3] = {0, 0, 0}, weight = 0.0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const double a = rgba[i + 3];
        for (int c = 0; c < 3; ++c) sum[c] += a * rgba[i + std::size_t(c)];
        weight += a;
    }
    // With zero total alpha the division below would be 0 / 0.
    if (weight <= 0.0) return {255.0f, 255.0f, 255.0f};
    return {float(sum[0] / weight), float(sum[1] / weight), float(sum[2] / weight)};
}

bool loadPaintData(const std::string& dataDir, PaintData* out, std::string* error) {
    const std::filesystem::path root = dataDir.empty() ? std::filesystem::path(".") : std::filesystem::path(dataDir);
    gfx::TextureImage brush, paper;
    std::string why;
    if (!gfx::loadTextureFile((root / kBrushFile).c_str(), &brush, &why)) {
        *error = "brush texture " + (root / kBrushFile).string() + ": " + why;
        return false;
    }
    if (!gfx::loadTextureFile((root / kPaperFile).c_str(), &paper, &why)) {
        *error = "paper texture " + (root / kPaperFile).string() + ": " + why;
        return false;
    }
    if (brush.width == 0 || brush.height == 0 || paper.width == 0 || paper.height == 0) {
        *error = "an empty texture in " + (root / "Data").string();
        return false;
    }
    out->brush.width = static_cast<int>(brush.width);
    out->brush.height = static_cast<int>(brush.height);
    out->brush.rgba = std::move(brush.rgba);
    out->paper = Image(static_cast<int>(paper.width), static_cast<int>(paper.height));
    // Drops the fourth byte: paper pixel i takes bytes 4i to 4i + 2 and stores them at 3i to 3i +
    // 2.
    for (std::size_t i = 0, n = std::size_t(paper.width) * paper.height; i < n; ++i)
        for (int c = 0; c < 3; ++c) out->paper.rgb[i * 3 + std::size_t(c)] = paper.rgba[i * 4 + std::size_t(c)];
    return true;
}

}  // namespace paint
