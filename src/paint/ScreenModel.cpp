/*
 * Converts between canvas levels and the levels seen on screen over the paper, channel by channel.
 * The constructor brings the paper to the canvas grid, so screenOf and canvasFor can pair samples
 * by index; an image of another size gets back a new Image of its own size, without conversion.
 */
#include "paint/ScreenModel.h"

#include <algorithm>
#include <cmath>

#include "paint/Picture.h"

namespace paint {

ScreenModel::ScreenModel(const Image& paper)
    : paper_(paper.empty() ? Image(kCanvasWidth, kCanvasHeight, 255.0f)
                           : resample(paper, kCanvasWidth, kCanvasHeight)) {}

float ScreenModel::screenLevel(float canvas, float paper) {
    const float p = std::clamp(canvas, 0.0f, 255.0f) / 255.0f;
    return p * p * 255.0f + paper * (1.0f - p);
}

float ScreenModel::canvasLevel(float screen, float paper) {
    const float q = std::clamp(paper, 0.0f, 255.0f) / 255.0f;
    const float s = std::clamp(screen, 0.0f, 255.0f) / 255.0f;
    // Solves p * p - q * p + q - s = 0 for the larger root. White paper and a black photo give 1 -
    // 4 + 0 = -3, raised to 0, so p = 0.5.
    const float discriminant = std::max(0.0f, q * q - 4.0f * q + 4.0f * s);
    return std::clamp((q + std::sqrt(discriminant)) * 0.5f, 0.0f, 1.0f) * 255.0f;
}

Image ScreenModel::screenOf(const Image& canvas) const {
    Image out(canvas.width, canvas.height);
    if (canvas.width != paper_.width || canvas.height != paper_.height) return out;
    for (std::size_t i = 0; i < out.rgb.size(); ++i) out.rgb[i] = screenLevel(canvas.rgb[i], paper_.rgb[i]);
    return out;
}

Image ScreenModel::canvasFor(const Image& photo) const {
    Image out(photo.width, photo.height);
    if (photo.width != paper_.width || photo.height != paper_.height) return out;
    for (std::size_t i = 0; i < out.rgb.size(); ++i) out.rgb[i] = canvasLevel(photo.rgb[i], paper_.rgb[i]);
    return out;
}

}  // namespace paint
