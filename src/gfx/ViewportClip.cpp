#include "gfx/ViewportClip.h"

#include <cmath>
#include <utility>

namespace gfx {

namespace {

const float kInv255 = static_cast<float>(1.0 / 255.0);
constexpr int kMaxCorners = 3 + 4 + 1;  // a triangle cut by four planes, and the list's closing copy

// The planes of GL's clip space that can cut a quad at z = 0, w = 1, in GL's order.
constexpr float kPlanes[4][4] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}};

struct Corner {
    float clip[4];     // GL's clip space: x, -y (its y is ours negated), z = 0, w
    float window[2];   // target pixels
    float attr[6];     // u, v and the colour channels blue, green, red, alpha as the vertex fetch makes them
};

float distance(const Corner& c, int plane) {
    const float* p = kPlanes[plane];
    return c.clip[0] * p[0] + c.clip[1] * p[1] + c.clip[2] * p[2] + c.clip[3] * p[3];
}

unsigned outside(const Corner& c) {
    unsigned mask = 0;
    for (int plane = 0; plane < 4; ++plane)
        if (distance(c, plane) < 0.0f) mask |= 1u << plane;
    return mask;
}

Corner given(const ClipVertex& v, float halfWidth, float halfHeight) {
    Corner c;
    c.clip[0] = v.x;
    c.clip[1] = -v.y;
    c.clip[2] = 0.0f;
    c.clip[3] = v.w;
    c.window[0] = std::fma(v.x, halfWidth, halfWidth);  // the vertex pipeline's fused mapping
    c.window[1] = std::fma(-v.y, halfHeight, halfHeight);
    c.attr[0] = v.u;
    c.attr[1] = v.v;
    for (int ch = 0; ch < 4; ++ch) c.attr[2 + ch] = static_cast<float>((v.color >> (8 * ch)) & 0xFFu) * kInv255;
    return c;
}

float lerp(float t, float out, float in) { return out + t * (in - out); }

// A new corner between `out` and `in`, at `t` from `out`.
Corner cut(float t, const Corner& out, const Corner& in, float halfWidth, float halfHeight) {
    Corner c;
    for (int k = 0; k < 4; ++k) c.clip[k] = lerp(t, out.clip[k], in.clip[k]);
    const float oow = 1.0f / c.clip[3];
    c.window[0] = c.clip[0] * oow * halfWidth + halfWidth;
    c.window[1] = c.clip[1] * oow * halfHeight + halfHeight;
    for (int k = 0; k < 6; ++k) c.attr[k] = lerp(t, out.attr[k], in.attr[k]);
    return c;
}

raster::FloatVertex vertexOf(const Corner& c) {
    raster::FloatVertex v;
    v.x = c.window[0];
    v.y = c.window[1];
    for (int ch = 0; ch < 4; ++ch) v.color[ch] = c.attr[2 + ch];
    v.u = c.attr[0];
    v.v = c.attr[1];
    return v;
}

bool noArea(const Corner& a, const Corner& b, const Corner& c) {
    const float x1 = b.window[0] - a.window[0], y1 = b.window[1] - a.window[1];
    const float x2 = c.window[0] - a.window[0], y2 = c.window[1] - a.window[1];
    return x1 * y2 - y1 * x2 == 0.0f;
}

}  // namespace

bool insideClipVolume(const ClipVertex& v) { return v.x <= v.w && -v.x <= v.w && v.y <= v.w && -v.y <= v.w; }

int clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, std::uint32_t width,
                 std::uint32_t height, raster::FloatTriangle* out) {
    const float halfWidth = static_cast<float>(width) * 0.5f;
    const float halfHeight = static_cast<float>(height) * 0.5f;
    const Corner given3[3] = {given(a, halfWidth, halfHeight), given(b, halfWidth, halfHeight),
                              given(c, halfWidth, halfHeight)};
    const unsigned ma = outside(given3[0]), mb = outside(given3[1]), mc = outside(given3[2]);
    if (ma & mb & mc) return 0;  // wholly outside one plane
    unsigned planes = ma | mb | mc;
    if (!planes) {  // inside: the triangle as it is, corners in their order
        for (int i = 0; i < 3; ++i) out[0].corner[i] = vertexOf(given3[i]);
        return 1;
    }
    // Sutherland-Hodgman against each plane that a corner lies outside, in GL's plane order.
    Corner cuts[8];  // at most two per plane
    int cutCount = 0;
    const Corner* lists[2][kMaxCorners];
    const Corner** inList = lists[0];
    const Corner** outList = lists[1];
    for (int i = 0; i < 3; ++i) inList[i] = &given3[i];
    int n = 3;
    while (planes && n >= 3) {
        const int plane = __builtin_ctz(planes);
        planes &= planes - 1;
        const Corner* previous = inList[0];
        float dPrevious = distance(*previous, plane);
        if (!std::isfinite(dPrevious)) return 0;
        inList[n] = inList[0];
        int count = 0;
        for (int i = 1; i <= n; ++i) {
            const Corner* vertex = inList[i];
            const float d = distance(*vertex, plane);
            if (!std::isfinite(d)) return 0;
            if (!(dPrevious < 0.0f)) outList[count++] = previous;
            if (d * dPrevious <= 0.0f && d - dPrevious != 0.0f) {  // the edge crosses the plane
                Corner& made = cuts[cutCount++];
                if (d < 0.0f)
                    made = cut(d / (d - dPrevious), *vertex, *previous, halfWidth, halfHeight);  // going out
                else
                    made = cut(dPrevious / (dPrevious - d), *previous, *vertex, halfWidth, halfHeight);  // coming in
                outList[count++] = &made;
            }
            previous = vertex;
            dPrevious = d;
        }
        std::swap(inList, outList);
        n = count;
    }
    const Corner* const* vertices = inList;
    // The polygon as a fan, each triangle ending at the polygon's first corner (GL's provoking-last order).
    int pieces = 0;
    bool lastWasNull = false, hadArea = false;
    for (int i = 2; i < n; ++i) {
        const Corner& p = *vertices[i - 1];
        const Corner& q = *vertices[i];
        const Corner& r = *vertices[0];
        const bool null = noArea(p, q, r);
        if (null && (hadArea || lastWasNull)) {
            lastWasNull = true;
            continue;
        }
        lastWasNull = null;
        hadArea = hadArea || !null;
        raster::FloatTriangle& piece = out[pieces++];
        piece.corner[0] = vertexOf(p);
        piece.corner[1] = vertexOf(q);
        piece.corner[2] = vertexOf(r);
    }
    return pieces;
}

}  // namespace gfx
