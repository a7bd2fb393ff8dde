#pragma once
// One point of a stroke: canvas pixel coordinates (x 0..512 to the right, y 0..256 downwards), a third
// coordinate that only spline drawing interpolates, and the colour word. A plain 16-byte value.

#include "surfaces/Color.h"

namespace strokes {

struct StrokePoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    surfaces::Color color;  // opaque black unless set
};
static_assert(sizeof(StrokePoint) == 16, "stroke points are stored and copied as 16-byte records");

}  // namespace strokes
