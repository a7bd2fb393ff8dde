/*
 * Slides a window of four points along the stroke and stamps the brush at even steps between the
 * two middle ones. Place comes from the spline, angle from the progress along the stroke and the
 * clock's base angle, and size from a sine of the frame counter, so a changing clock animates an
 * unchanged stroke.
 */
#include "font/SplineStroke.h"

#include <cmath>

#include "gfx/Matrix.h"
#include "strokes/StampDrawing.h"

namespace font {

void drawSplineStroke(surfaces::Brush& brush, const strokes::Stroke& stroke, float wobbleRate, float wobbleBias,
                      float turnRate, const SplineClock& clock) {
    const strokes::Vector<strokes::StrokePoint>& p = stroke.points;
    const int m = p.count();
    if (m < 4) return;
    const auto steps = static_cast<std::uint32_t>(stroke.splineSteps);
    if (steps == 0) return;
    // Each rounding below is where the player rounds to single precision; the pictures depend on them.
    const auto inverse = static_cast<float>(1.0 / steps);
    const double w = stroke.width;
    std::uint32_t k = 0;
    for (int j = 0; j + 3 < m; ++j) {
        const double spanAngle = static_cast<double>(j) + static_cast<double>(clock.baseAngle);
        const gfx::Vec3 p0{p[j].x, p[j].y, p[j].z};
        const gfx::Vec3 p1{p[j + 1].x, p[j + 1].y, p[j + 1].z};
        const gfx::Vec3 p2{p[j + 2].x, p[j + 2].y, p[j + 2].z};
        const gfx::Vec3 p3{p[j + 3].x, p[j + 3].y, p[j + 3].z};
        for (std::uint32_t i = 0; i < steps; ++i, ++k) {
            // With 4 steps t takes 0, 0.25, 0.5 and 0.75: a span's end is stamped as the start of
            // the next, and the last span's end is left out.
            const auto t = static_cast<float>(static_cast<double>(i) * inverse);
            const gfx::Vec3 at = gfx::catmullRom(p0, p1, p2, p3, t);
            const auto angle = static_cast<float>((t + spanAngle) * turnRate);
            const std::uint32_t frame = clock.frameCount + k;  // wraps as an unsigned count does
            const auto phase = static_cast<float>(static_cast<double>(frame) * wobbleRate);
            const auto s = static_cast<float>(std::sin(static_cast<double>(phase)));
            // With width 10 and wobbleBias 0.5, q swings between 5 and 25.
            const auto q = static_cast<float>(w + (static_cast<double>(wobbleBias) + s) * w);
            strokes::drawStamp(brush, strokes::Stamp{at.x, at.y, at.z, q, 0.5f * q, angle});
        }
    }
}

}  // namespace font
