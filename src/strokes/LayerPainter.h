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
// size of that level of the full pyramid) and a level without a pool draws nothing. With no device each
// transform shows the device guard and is skipped; the brush skips its own calls.

#include <array>
#include <cstdint>

#include "strokes/StampGeometry.h"
#include "surfaces/Brush.h"
#include "surfaces/Color.h"
#include "surfaces/RenderPresets.h"
#include "surfaces/SourceImage.h"

namespace strokes {

class StrokePool;

// What painting reads and writes, borrowed from its owner (the demo state). Build it once: the references
// follow the owner's values as scenes change them.
struct LayerPainting {
    std::array<StrokePool*, 4> levelPools;  // entry L: the strokes of canvas level L
    surfaces::SourceImage& levelCanvas;     // its level sizes give the brush size ratios
    surfaces::Brush& brush;
    surfaces::RenderPresets& presets;
    const float& sizeFactor;                // scales every quad
    const float& colorFactor;               // scales green and red as signed bytes; 0 leaves them
    const std::array<std::uint32_t, 4>& levelBudget;  // strokes per call, per level
    const std::uint32_t& strokeBudget;      // strokes per frame over all levels
    std::uint32_t& strokesThisFrame;        // the caller zeroes it before a frame's first layer
};

// Jitter of the brush colour per stroke (see surfaces::Brush::setColor).
constexpr float kStrokeColorJitter = 100.1f;

// Draws the non-empty strokes of level `level`'s pool from its first one, emptying each, until the pool is
// exhausted, the level's budget is reached, or the frame's budget is reached.
void paintLayer(LayerPainting& painting, int level, std::uint8_t alpha);

}  // namespace strokes
