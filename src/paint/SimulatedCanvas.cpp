#include "paint/SimulatedCanvas.h"

#include <algorithm>
#include <cmath>

namespace paint {

SimulatedCanvas::SimulatedCanvas(const BrushTexture& brush) : brush_(brush) {}

void SimulatedCanvas::paintStroke(const std::vector<strokes::FilePoint>& points, strokes::StampSize size,
                                  surfaces::Color drawn) {
    strokes::forEachStamp(points.data(), static_cast<int>(points.size()), size,
                          [&](const strokes::Stamp& stamp) { paintStamp(stamp, drawn); });
}

void SimulatedCanvas::paintStamp(const strokes::Stamp& stamp, surfaces::Color drawn) {
    const float c = std::cos(stamp.angle), s = std::sin(stamp.angle);
    const float hx = stamp.halfWidth, hy = stamp.halfHeight;
    if (!(hx > 0.0f) || !(hy > 0.0f) || brush_.width <= 0 || brush_.height <= 0) return;
    const float reachX = std::abs(hx * c) + std::abs(hy * s);
    const float reachY = std::abs(hx * s) + std::abs(hy * c);
    const int x0 = std::max(0, static_cast<int>(std::floor(stamp.x - reachX)));
    const int x1 = std::min(pixels_.width - 1, static_cast<int>(std::ceil(stamp.x + reachX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(stamp.y - reachY)));
    const int y1 = std::min(pixels_.height - 1, static_cast<int>(std::ceil(stamp.y + reachY)));
    const float a = drawn.alpha() / 255.0f;
    const float vertex[3] = {float(drawn.red()), float(drawn.green()), float(drawn.blue())};
    const int tw = brush_.width, th = brush_.height;
    const auto texel = [&](int x, int y, int channel) {
        x = ((x % tw) + tw) % tw;
        y = ((y % th) + th) % th;
        return float(brush_.rgba[(std::size_t(y) * std::size_t(tw) + std::size_t(x)) * 4 + std::size_t(channel)]);
    };
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const float dx = px + 0.5f - stamp.x, dy = py + 0.5f - stamp.y;
            const float lx = (dx * c + dy * s) / hx;
            const float ly = (-dx * s + dy * c) / hy;
            if (lx < -1.0f || lx >= 1.0f || ly <= -1.0f || ly > 1.0f) continue;
            // Texture row 0 is at local y = +1 (the quad's top corners carry v = 0).
            const float u = (lx + 1.0f) * 0.5f * tw - 0.5f;
            const float v = (1.0f - ly) * 0.5f * th - 0.5f;
            const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
            const float fu = u - iu, fv = v - iv;
            float t[4];
            for (int ch = 0; ch < 4; ++ch) {
                const float top = texel(iu, iv, ch) * (1 - fu) + texel(iu + 1, iv, ch) * fu;
                const float bottom = texel(iu, iv + 1, ch) * (1 - fu) + texel(iu + 1, iv + 1, ch) * fu;
                t[ch] = (top * (1 - fv) + bottom * fv) / 255.0f;
            }
            const float coverage = t[3];
            std::uint8_t* d = &pixels_.bgra[(std::size_t(py) * std::size_t(pixels_.width) + std::size_t(px)) * 4];
            for (int ch = 0; ch < 3; ++ch) {
                const float src = (vertex[ch] / 255.0f) * a + t[ch] * (1.0f - a);
                const float dst = d[2 - ch] / 255.0f;
                d[2 - ch] = static_cast<std::uint8_t>(std::lround(std::clamp(src * coverage + dst * (1 - coverage), 0.0f, 1.0f) * 255.0f));
            }
            const float dstA = d[3] / 255.0f;
            d[3] = static_cast<std::uint8_t>(std::lround(std::clamp(coverage * coverage + dstA * (1 - coverage), 0.0f, 1.0f) * 255.0f));
        }
    }
}

}  // namespace paint
