#include "strokes/LayerPainter.h"

#include <cmath>

#include "strokes/StampDrawing.h"
#include "strokes/StrokePool.h"

namespace strokes {

namespace {

// The ratio of the pyramid's base to the level's size along one axis; the full pyramid's 2^level when the
// canvas cannot tell (no such level, or one of size 0).
float levelRatio(std::uint32_t base, std::uint32_t levelSize, int level) {
    if (levelSize == 0) return std::ldexp(1.0f, level);
    return static_cast<float>(base) / static_cast<float>(levelSize);
}

}  // namespace

void paintLayer(StrokePool* pool, int level, const LayerLook& look, const FrameBudgets& budgets,
                std::uint32_t& strokesThisFrame, const PaintingTools& tools) {
    tools.presets.setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
    tools.presets.usePaintingPreset();
    tools.brush.bind();

    const surfaces::SourceImageLevel* size = tools.levelCanvas.getLevel(static_cast<std::uint32_t>(level));
    const float ratioX = levelRatio(tools.levelCanvas.baseWidth(), size ? size->width() : 0, level);
    const float ratioY = levelRatio(tools.levelCanvas.baseHeight(), size ? size->height() : 0, level);

    if (level < 0 || level >= static_cast<int>(budgets.level.size()) || !pool) return;

    const StampSize stampSize = levelStampSize(level, ratioX, ratioY, look.sizeFactor);
    const std::uint32_t levelBudget = budgets.level[static_cast<std::size_t>(level)];
    std::uint32_t drawn = 0;
    pool->rewind();
    while (Stroke* stroke = pool->nextToDraw()) {
        tools.brush.setColor(strokeColor(stroke->points[0].color, look.alpha, look.colorFactor), kStrokeColorJitter);
        forEachStamp(stroke->points.data(), stroke->points.count(), stampSize,
                     [&](const Stamp& stamp) { drawStamp(tools.brush, stamp); });
        stroke->clearPoints();

        // The stroke that fills the level's budget is not counted in the frame's total.
        if (++drawn >= levelBudget) return;
        if (++strokesThisFrame >= budgets.frame) return;
    }
}

}  // namespace strokes
