#pragma once
// Where a stroke's stamps land: the one pure description of the brush quads that painting places, in canvas
// pixels (512 x 256, x right, y down). Layer painting, the stroke font, the spline strokes, the painter and the
// preview all place their stamps through it, so a picture is the same whoever draws it.
//
// A stamp is the brush quad (-1..1 in x and y) scaled by its half-sizes, turned about z by its angle (the point
// (1, 0) goes to (cos, sin)), then moved to its centre. A stroke of n points at canvas level L stamps four
// quads per segment, at 0, 1/4, 1/2 and 3/4 of the way from point j to point j + 1, turned by j + i radians
// (i the step), all of half-size 1.35 x 2^L x sizeFactor x L (exactly as the player rounds it); the last point
// is never a centre. A stroke of one point stamps nothing.
//
// What it does not do: touch a device, draw random numbers or apply the brush colour's jitter (that stays with
// the brush, so the order of the random sequence is the drawer's business).
//
// Nothing here allocates or fails.

#include <cstdint>

#include "gfx/Matrix.h"
#include "surfaces/Color.h"

namespace strokes {

// Quad half-size per level and size factor, in canvas pixels: 1.35 * ratio * sizeFactor * level.
constexpr float kQuadSizeFactor = 1.35f;
// Stamps per segment.
constexpr int kStampsPerSegment = 4;

struct Stamp {
    float x = 0.0f;  // centre, canvas pixels
    float y = 0.0f;
    float z = 0.0f;  // only spline strokes move off the canvas plane
    float halfWidth = 0.0f;   // the quad spans +-halfWidth across and +-halfHeight down before it is turned
    float halfHeight = 0.0f;
    float angle = 0.0f;       // radians about z
};

// World matrix of a stamp: scaling by (halfWidth, halfHeight, 1), then rotation about z, then translation.
gfx::Matrix stampWorldMatrix(const Stamp& stamp);

struct StampSize {
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

// The half-size of a level's stamps. `ratioX`/`ratioY` are the level pyramid's base size over the level's size
// (2^level for the canvases in use); each product is rounded to float in the player's order.
StampSize levelStampSize(int level, float ratioX, float ratioY, float sizeFactor);
// The same for the full 512 x 256 pyramid (ratio 2^level).
StampSize levelStampSize(int level, float sizeFactor);

// The colour a stroke is drawn with: `pointColor` with its alpha replaced by `alpha`; unless `colorFactor` is
// 0, green and red each read as a signed byte, multiplied, clamped to -128..127, truncated toward zero and
// stored as a byte. Blue is never changed.
surfaces::Color strokeColor(surfaces::Color pointColor, std::uint8_t alpha, float colorFactor);
// One colour byte after the colour factor (green and red; the mapping of strokeColor).
std::uint8_t scaleColorByte(std::uint8_t byte, float colorFactor);

// Stamps a stroke has: four per segment.
constexpr int stampCount(int pointCount) {
    return pointCount < 2 ? 0 : kStampsPerSegment * (pointCount - 1);
}

// Centre of step `step` (0..3) on the segment from (x0, y0) to (x1, y1): start + (end - start) * t with
// t = step / 4, each product and sum rounded to float.
Stamp segmentStamp(float x0, float y0, float x1, float y1, int segment, int step, StampSize size);

// Calls visit(const Stamp&) for every stamp of a polyline, in drawing order. `Point` has float `x` and `y`.
template <class Point, class Visit>
void forEachStamp(const Point* points, int pointCount, StampSize size, Visit&& visit) {
    for (int j = 0; j + 1 < pointCount; ++j) {
        const Point& from = points[j];
        const Point& to = points[j + 1];
        for (int i = 0; i < kStampsPerSegment; ++i) visit(segmentStamp(from.x, from.y, to.x, to.y, j, i, size));
    }
}

}  // namespace strokes
