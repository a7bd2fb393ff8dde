#include "gfx/QuadTransform.h"

#include <cmath>

namespace gfx {

ClipVertex toClipSpace(const Matrix& matrix, const Vertex& v) {
    const float(*m)[4] = matrix.m;
    ClipVertex out;
    out.x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0];
    out.y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1];
    out.w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3];
    out.color = v.diffuse;
    out.u = v.tu0;
    out.v = v.tv0;
    return out;
}

// Two versions, chosen when the program loads: where the CPU has fused multiply-adds, std::fma is one
// instruction; elsewhere it is a library call that works it out exactly. The same results either way.
#if defined(__x86_64__) && defined(__GNUC__)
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
