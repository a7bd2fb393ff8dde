#include "gfx/QuadTransform.h"

#include <cmath>

namespace gfx {

// Two versions, chosen when the program loads: where the CPU has fused multiply-adds, std::fma is one
// instruction; elsewhere it is a library call that works it out exactly. The same results either way. Not under
// ThreadSanitizer: the loader runs the chooser before the sanitizer's runtime is up, and its instrumented entry
// crashes the program before main.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("fma", "default")))
#endif
raster::Quad toTargetPixels(const ClipVertex* corners, std::uint32_t width, std::uint32_t height) {
    const float halfWidth = static_cast<float>(width) * 0.5f;
    const float halfHeight = static_cast<float>(height) * 0.5f;
    raster::Quad q;
    for (int i = 0; i < 4; ++i) {
        const ClipVertex& c = corners[i];
        q.corner[i] = raster::Vertex{std::fma(c.x, halfWidth, halfWidth), std::fma(-c.y, halfHeight, halfHeight),
                                     c.color, c.u, c.v};
    }
    return q;
}

}  // namespace gfx
