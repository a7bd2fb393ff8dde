#pragma once
// The painting side of the demo state, small, on a recording device: four level pools, a level pyramid, the
// brush, the blend state, the painting canvas and the presets, wired into a LayerPainting as the demo wires
// its own.

#include <array>
#include <cstdint>
#include <vector>

#include "display/BlendState.h"
#include "gfx/RecordingDevice.h"
#include "strokes/LayerPainter.h"
#include "strokes/StrokePool.h"
#include "support/RecordingDisplay.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RenderPresets.h"
#include "surfaces/SourceImage.h"

namespace strokes_test {

constexpr gfx::TextureId kBrushTexture{901};

struct PaintingFixture {
    explicit PaintingFixture(int poolSize = 200, std::uint32_t pyramidLevels = 4)
        : pools{strokes::StrokePool(poolSize), strokes::StrokePool(poolSize), strokes::StrokePool(poolSize),
                strokes::StrokePool(poolSize)},
          levelCanvas(pyramidLevels) {
        device.clearCalls();
    }

    // A straight stroke of `points` points from (x, y) to the right, 10 pixels apart, in `color`.
    static void fill(strokes::Stroke& stroke, int points, float x = 100.0f, float y = 50.0f,
                     std::uint32_t color = 0xFF302010u) {
        for (int i = 0; i < points; ++i) stroke.addPoint({x + 10.0f * float(i), y, 0.0f, surfaces::Color(color)});
    }
    // Indices of the strokes of `pool` that still have points.
    static std::vector<int> filled(const strokes::StrokePool& pool) {
        std::vector<int> out;
        for (int i = 0; i < pool.size(); ++i)
            if (!pool.stroke(i).empty()) out.push_back(i);
        return out;
    }
    // The world matrices set since the last clearCalls, in order.
    std::vector<gfx::Matrix> worlds() const {
        std::vector<gfx::Matrix> out;
        for (const gfx::RecordedCall& c : device.calls())
            if (c.name == "setTransform" && c.args[0] == static_cast<std::int64_t>(gfx::TransformType::World))
                out.push_back(c.matrix);
        return out;
    }

    testing_support::RecordingDisplay display;
    gfx::RecordingDevice& device = display.device();
    std::array<strokes::StrokePool, 4> pools;
    surfaces::SourceImage levelCanvas;
    display::BlendState blendState;
    surfaces::Brush brush;
    surfaces::Canvas paintCanvas{1};
    surfaces::PaintingSet set{&blendState, &brush, &paintCanvas, kBrushTexture, gfx::TextureId{902}};
    surfaces::RenderPresets presets{set};

    float sizeFactor = 1.0f;
    float colorFactor = 1.0f;
    std::array<std::uint32_t, 4> levelBudget{200, 150, 100, 50};
    std::uint32_t strokeBudget = 500;
    std::uint32_t strokesThisFrame = 0;
    strokes::LayerPainting painting{{&pools[0], &pools[1], &pools[2], &pools[3]},
                                    levelCanvas,
                                    brush,
                                    presets,
                                    sizeFactor,
                                    colorFactor,
                                    levelBudget,
                                    strokeBudget,
                                    strokesThisFrame};
};

}  // namespace strokes_test
