#pragma once
// Layer painting: stamps the strokes of one canvas level onto the canvas being painted. Each stroke becomes a
// chain of brush quads placed by StampGeometry.h (four per segment, turned by segment index + step index
// radians), all in the stroke's colour (alpha replaced, green and red scaled by the colour factor) with the
// brush's per-corner jitter. Every stroke drawn is emptied, so a picture builds up over several calls;
// per-call and per-frame budgets bound the work.
//
// Call it between the canvas's beginPaint and endPaint. It sets the canvas view, the painting preset and the
// brush binding itself.
//
// Hot path: nothing is allocated; strokes are emptied in place and every stamp is one world transform and one
// draw.
//
// How it fails: a level the canvas does not have is reported by the canvas's getLevel (the brush then takes the
// size of that level of the full pyramid) and a level without a pool draws nothing.

#include <array>
#include <cstdint>

#include "strokes/FrameBudgets.h"
#include "strokes/StampGeometry.h"
#include "surfaces/Brush.h"
#include "surfaces/RenderPresets.h"
#include "surfaces/SourceImage.h"

namespace strokes {

class StrokePool;

// What painting draws with, borrowed for the call.
struct PaintingTools {
    surfaces::SourceImage& levelCanvas;  // its level sizes give the brush size ratios
    surfaces::Brush& brush;
    surfaces::RenderPresets& presets;
    surfaces::Canvas& paintCanvas;       // the canvas the presets open; playback closes its pass
};

// How a layer's strokes are drawn.
struct LayerLook {
    std::uint8_t alpha = kStrokeAlpha;
    float sizeFactor = 1.0f;    // scales every quad
    float colorFactor = 1.0f;   // scales green and red as signed bytes; 0 leaves them
};

// Jitter of the brush colour per stroke (see surfaces::Brush::setColor).
constexpr float kStrokeColorJitter = 100.1f;

// Draws the non-empty strokes of `pool` (the strokes of canvas level `level`) from its first one, emptying each,
// until the pool is exhausted, `budgets.level[level]` strokes are drawn, or `strokesThisFrame` (which this
// advances; the caller zeroes it before a frame's first layer) reaches `budgets.frame`.
void paintLayer(StrokePool* pool, int level, const LayerLook& look, const FrameBudgets& budgets,
                std::uint32_t& strokesThisFrame, const PaintingTools& tools);

}  // namespace strokes
