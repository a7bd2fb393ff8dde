#include "paint/SimulatedCanvas.h"

#include <cmath>

#include "gfx/Matrix.h"
#include "surfaces/RenderPresets.h"

namespace paint {

namespace {

// The brush quad's corners in the order of its vertex buffer (top-left, top-right, bottom-left, bottom-right):
// position and texture coordinates.
struct Corner {
    float x, y, u, v;
};
constexpr Corner kCorners[4] = {{-1.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f, 1.0f},
                                {1.0f, -1.0f, 1.0f, 1.0f}};

// The canvas view of layer painting, times the identity projection, as the device keeps it.
const gfx::Matrix& viewProjection() {
    static const gfx::Matrix matrix =
        gfx::multiply(surfaces::RenderPresets::canvasViewMatrix(0.0f, 0.0f, 0.0f, 1.0f), gfx::identityMatrix());
    return matrix;
}

}  // namespace

SimulatedCanvas::SimulatedCanvas(const BrushTexture& brush) {
    brush_.resize(std::size_t(brush.width) * std::size_t(brush.height));
    for (std::size_t i = 0; i < brush_.size(); ++i) {
        const std::uint8_t* p = &brush.rgba[i * 4];
        brush_[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    state_ = raster::paintingState({brush_.empty() ? nullptr : brush_.data(), brush.width, brush.height, brush.width});
    footprints_.resize(brush_.size());
    if (raster::describeOneColor(state_.texture, footprints_.data(), &state_.texture.color, &state_.texture.reach))
        state_.texture.footprints = footprints_.data();
    else
        footprints_.clear();
}

raster::Target SimulatedCanvas::target() {
    return {reinterpret_cast<std::uint32_t*>(pixels_.bgra.data()), pixels_.width, pixels_.height, pixels_.width};
}

void SimulatedCanvas::appendQuads(const std::vector<strokes::FilePoint>& points, strokes::StampSize size,
                                  surfaces::Color drawn, std::vector<raster::Quad>* quads) {
    const gfx::Matrix& vp = viewProjection();
    strokes::forEachStamp(points.data(), static_cast<int>(points.size()), size, [&](const strokes::Stamp& stamp) {
        // World, view and projection combined and each corner transformed as the GL device does, then clip
        // space to the canvas's pixels as GL maps it (rows from the top).
        const gfx::Matrix m = gfx::multiply(strokes::stampWorldMatrix(stamp), vp);
        raster::Quad quad;
        for (int i = 0; i < 4; ++i) {
            const Corner& c = kCorners[i];
            const float x = c.x * m.m[0][0] + c.y * m.m[1][0] + 0.0f * m.m[2][0] + m.m[3][0];
            const float y = c.x * m.m[0][1] + c.y * m.m[1][1] + 0.0f * m.m[2][1] + m.m[3][1];
            raster::Vertex& v = quad.corner[i];
            v.x = std::fma(x, kCanvasWidth / 2.0f, kCanvasWidth / 2.0f);
            v.y = std::fma(-y, kCanvasHeight / 2.0f, kCanvasHeight / 2.0f);
            v.color = drawn.value;
            v.u = c.u;
            v.v = c.v;
        }
        quads->push_back(quad);
    });
}

void SimulatedCanvas::paintStroke(const std::vector<strokes::FilePoint>& points, strokes::StampSize size,
                                  surfaces::Color drawn) {
    paintStroke(points, size, drawn, raster::Rect{0, 0, kCanvasWidth, kCanvasHeight});
}

void SimulatedCanvas::paintStroke(const std::vector<strokes::FilePoint>& points, strokes::StampSize size,
                                  surfaces::Color drawn, const raster::Rect& clip) {
    thread_local std::vector<raster::Quad> quads;
    quads.clear();
    appendQuads(points, size, drawn, &quads);
    raster::drawQuads(target(), state_, quads.data(), quads.size(), clip);
}

}  // namespace paint
