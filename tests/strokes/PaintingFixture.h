#pragma once
// The painting side of the demo state, small, on a recording device: picture playback with four level pools,
// a level pyramid, the brush, the blend state, the painting canvas and the presets, as the demo has its own.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/BlendState.h"
#include "gfx/RecordingDevice.h"
#include "strokes/LayerPainter.h"
#include "strokes/StrokePlayback.h"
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
        : levelCanvas(device, pyramidLevels) {
        // Small pools keep the tests quick; the block and budgets are the player's.
        playback = strokes::makePlayerPlayback();
        for (auto& pool : playback.levelPools) pool = std::make_unique<strokes::StrokePool>(poolSize);
        device.clearCalls();
    }

    strokes::StrokePool& pool(int level) { return *playback.levelPools[static_cast<std::size_t>(level)]; }
    // paintLayer on `level`'s pool with the fixture's look and budgets.
    void paint(int level, std::uint8_t alpha) {
        strokes::paintLayer(&pool(level), level, {alpha, sizeFactor, colorFactor}, playback.budgets,
                            playback.strokesThisFrame, tools);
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
    surfaces::SourceImage levelCanvas;
    display::BlendState blendState{device};
    surfaces::Brush brush{device};
    surfaces::Canvas paintCanvas{device, 1};
    surfaces::PaintingSet set{&blendState, &brush, &paintCanvas, kBrushTexture, gfx::TextureId{902}};
    surfaces::RenderPresets presets{device, set};
    strokes::PaintingTools tools{levelCanvas, brush, presets, paintCanvas};
    strokes::StrokePlayback playback;

    float sizeFactor = 1.0f;
    float colorFactor = 1.0f;
};

}  // namespace strokes_test
