#pragma once
// One stamp of the brush quad: the stamp's world transform, then the brush's draw, on the brush's device.
// Layer painting, the stroke font and the spline strokes all stamp through it.

#include "strokes/StampGeometry.h"
#include "surfaces/Brush.h"

namespace strokes {

inline void drawStamp(const surfaces::Brush& brush, const Stamp& stamp) { brush.drawAt(stampWorldMatrix(stamp)); }

}  // namespace strokes
