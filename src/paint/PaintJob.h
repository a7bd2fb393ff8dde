#pragma once
// What a painting method is given for one picture (shared by the classic and the optimized method), and the
// per-level set-up the Painter builds once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/Image.h"
#include "paint/PaintColors.h"
#include "paint/PaintData.h"
#include "paint/Playback.h"
#include "paint/SimulatedCanvas.h"
#include "paint/StampMasks.h"
#include "strokes/StampGeometry.h"

namespace paint {

// The player reads files of at most this many bytes.
constexpr std::size_t kMaxFileBytes = 0xFFFFF;

struct PaintJob {
    const Image& target;                  // what the canvas should show, on the canvas grid
    const std::vector<float>& paintable;  // per canvas pixel 0 or 1; empty: everywhere
    std::array<int, 3> caps;              // strokes per level (3, 2, 1) at most
    int maxFrames = 0;                    // 0: no limit
    int threads = 1;
    std::uint32_t seed = 1;
    float sizeFactor = 1.0f;
    const PaintColors& colors;
};

// One level's search set-up (index 0, 1, 2 for levels 3, 2, 1).
struct LevelParameters {
    int level = 1;
    strokes::StampSize size;
    int scale = 1;             // canvas pixels per search cell
    float segment = 1.0f;      // canvas pixels between points
    int maxPoints = 2;
    float minGain = 0.0f;      // a stroke must remove at least this much squared error
    float directionRadius = 1.0f;
    std::unique_ptr<StampMasks> masks;
};

using LevelParameterSet = std::array<LevelParameters, 3>;

// Builds the set-up for a size factor and brush.
LevelParameterSet makeLevelParameters(const BrushTexture& brush, float sizeFactor);

PictureStrokes paintOptimized(const PaintJob& job, const LevelParameterSet& levels, SimulatedCanvas& canvas);
PictureStrokes paintClassic(const PaintJob& job, const LevelParameterSet& levels, SimulatedCanvas& canvas);

}  // namespace paint
