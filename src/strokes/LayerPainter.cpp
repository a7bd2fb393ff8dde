#include "strokes/LayerPainter.h"

#include <cmath>

#include "display/Display.h"
#include "gfx/Matrix.h"
#include "strokes/StrokePool.h"

namespace strokes {

namespace {

std::uint8_t scaleSignedByte(std::uint8_t byte, float factor) {
    float product = static_cast<float>(static_cast<std::int8_t>(byte)) * factor;
    // Written so that a NaN product lands on -128 instead of an undefined conversion.
    product = product > 127.0f ? 127.0f : (product >= -128.0f ? product : -128.0f);
    return static_cast<std::uint8_t>(static_cast<int>(product));
}

// The ratio of the pyramid's base to the level's size along one axis; the full pyramid's 2^level when the
// canvas cannot tell (no such level, or one of size 0).
float levelRatio(std::uint32_t base, std::uint32_t levelSize, int level) {
    if (levelSize == 0) return std::ldexp(1.0f, level);
    return static_cast<float>(base) / static_cast<float>(levelSize);
}

void stampStroke(const Stroke& stroke, float kx, float ky, const surfaces::Brush& brush) {
    const gfx::Matrix scale = gfx::scalingMatrix(kx, ky, 1.0f);
    const int last = stroke.points.count() - 1;
    for (int j = 0; j < last; ++j) {
        const StrokePoint& from = stroke.points[j];
        const StrokePoint& to = stroke.points[j + 1];
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        for (int i = 0; i < kStampsPerSegment; ++i) {
            const float t = 0.25f * static_cast<float>(i);
            const float x = placeCoordinate(dx, from.x, t);
            const float y = placeCoordinate(dy, from.y, t);
            const gfx::Matrix world =
                gfx::multiply(gfx::multiply(scale, gfx::rotationZMatrix(static_cast<float>(j + i))),
                              gfx::translationMatrix(x, y, 0.0f));
            if (gfx::Device* device = display::Display::getDevice())
                device->setTransform(gfx::TransformType::World, world);
            brush.draw();
        }
    }
}

}  // namespace

surfaces::Color strokeColor(surfaces::Color pointColor, std::uint8_t alpha, float colorFactor) {
    surfaces::Color color = pointColor;
    color.setAlpha(alpha);
    if (colorFactor != 0.0f) {
        color.setGreen(scaleSignedByte(color.green(), colorFactor));
        color.setRed(scaleSignedByte(color.red(), colorFactor));
    }
    return color;
}

void paintLayer(LayerPainting& painting, int level, std::uint8_t alpha) {
    surfaces::RenderPresets::setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
    painting.presets.usePaintingPreset();
    painting.brush.bind();

    const surfaces::SourceImageLevel* size = painting.levelCanvas.getLevel(static_cast<std::uint32_t>(level));
    const float ratioX = levelRatio(painting.levelCanvas.baseWidth(), size ? size->width() : 0, level);
    const float ratioY = levelRatio(painting.levelCanvas.baseHeight(), size ? size->height() : 0, level);
    const float sx = ratioX * painting.sizeFactor;
    const float sy = ratioY * painting.sizeFactor;

    if (level < 0 || level >= static_cast<int>(painting.levelPools.size())) return;
    StrokePool* pool = painting.levelPools[static_cast<std::size_t>(level)];
    if (!pool) return;

    const float kx = kQuadSizeFactor * sx * static_cast<float>(level);
    const float ky = kQuadSizeFactor * sy * static_cast<float>(level);
    const std::uint32_t levelBudget = painting.levelBudget[static_cast<std::size_t>(level)];
    std::uint32_t drawn = 0;
    pool->rewind();
    while (Stroke* stroke = pool->nextToDraw()) {
        painting.brush.setColor(strokeColor(stroke->points[0].color, alpha, painting.colorFactor),
                                kStrokeColorJitter);
        stampStroke(*stroke, kx, ky, painting.brush);
        stroke->clearPoints();

        // The stroke that fills the level's budget is not counted in the frame's total.
        if (++drawn >= levelBudget) return;
        if (++painting.strokesThisFrame >= painting.strokeBudget) return;
    }
}

}  // namespace strokes
