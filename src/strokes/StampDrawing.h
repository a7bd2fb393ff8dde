#pragma once
// One stamp of the brush quad on the device: the stamp's world transform through the guarded device, then the
// brush's draw. Layer painting, the stroke font and the spline strokes all stamp through it. Without a device
// the guard has shown its box and nothing is stamped (the brush has no device either).

#include "display/Display.h"
#include "strokes/StampGeometry.h"
#include "surfaces/Brush.h"

namespace strokes {

inline void drawStamp(const surfaces::Brush& brush, const Stamp& stamp) {
    if (gfx::Device* device = display::Display::getDevice()) {
        device->setTransform(gfx::TransformType::World, stampWorldMatrix(stamp));
        brush.draw();
    }
}

}  // namespace strokes
