#pragma once
// The title scene's procedural strokes: a stroke followed along a Catmull-Rom spline with `splineSteps` brush
// stamps per span, each squashed to half its height, turned a little further at every step and pulsing in size
// with a sine of the frame counter. No random numbers are drawn, so two calls in one frame stamp the same quads.
//
// The caller has begun canvas painting, applied the canvas view and the painting preset, bound the brush and
// set its colour; only the world transform is set here. Allocates nothing. A stroke of fewer than 4 points, or
// with `splineSteps` 0, draws nothing; without a device the guard shows its box and nothing is stamped.

#include <cstdint>

#include "strokes/Stroke.h"

namespace surfaces {
class Brush;
}

namespace font {

// The shared values the drawing reads: the title scene's turning angle (radians) and the frames presented.
struct SplineClock {
    float baseAngle = 0.0f;
    std::uint32_t frameCount = 0;
};

// Per quad (k counts the quads of this call across all spans, from 0):
//   t = i / splineSteps, angle = (t + span + baseAngle) x turnRate,
//   size q = width x (1 + wobbleBias + sin((frameCount + k) x wobbleRate)),
//   world = scale(q, q / 2, 1), then rotate about z by angle, then translate to the spline point.
void drawSplineStroke(surfaces::Brush& brush, const strokes::Stroke& stroke, float wobbleRate, float wobbleBias,
                      float turnRate, const SplineClock& clock);

}  // namespace font
