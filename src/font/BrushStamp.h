#pragma once
// One stamp of the brush quad: the world transform through the guarded device, then the brush's draw. Without a
// device the guard has shown its box and nothing is stamped (the brush has no device either).

#include "display/Display.h"
#include "gfx/Matrix.h"
#include "surfaces/Brush.h"

namespace font {

inline void stampBrush(const surfaces::Brush& brush, const gfx::Matrix& world) {
    if (gfx::Device* device = display::Display::getDevice()) {
        device->setTransform(gfx::TransformType::World, world);
        brush.draw();
    }
}

}  // namespace font
