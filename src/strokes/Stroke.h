#pragma once
// strokes — the stroke model, the stroke pools, the readers and the stroke file format, and the code that
// plays stroke files onto the canvas.
//
// What it is for: every picture is a set of brush strokes, each a polyline of coloured points in canvas
// pixels (512 x 256). Pools of strokes are made once with room for 256 points per stroke and are then emptied
// and refilled in place, so that parsing and painting allocate nothing while the demo runs (a stroke of more
// than 256 points grows its storage once, and keeps it).
//
// What it does not do: own the canvas, the brush or the device; decide scene order or timing (the director
// passes what playback needs).
//
// How it fails: malformed data is reported with the assertion report and parsing goes on with what can be
// read; nothing is ever read outside a file, the stroke block or a point array.
//
// Ownership: a pool owns its strokes, a stroke owns its point storage; readers own nothing but a file handle.

#include <cstdint>

#include "strokes/StrokePoint.h"
#include "strokes/Vector.h"

namespace strokes {

class Reader;

class Stroke {
public:
    // Placement applied to every point added or read: stored = offset + scale * given.
    explicit Stroke(float sx = 1.0f, float sy = 1.0f, float ox = 0.0f, float oy = 0.0f);
    // A fresh copy: placement, width and splineSteps, and the points appended one by one to a new vector (so a
    // copy of 30 points has capacity 40, not 256). Shares nothing with the source.
    Stroke(const Stroke& other);
    Stroke& operator=(const Stroke&) = delete;

    // Appends the point placed by scale and offset (product rounded to float, then the sum); z and colour as
    // given.
    void addPoint(const StrokePoint& point);
    void clearPoints() { points.clear(); }
    bool empty() const { return points.count() == 0; }

    // Reads one stroke record (point count, colour, points) and appends its points, placed, z 0, each with the
    // record's colour. Reports a point count of 0 or less (the stroke gains nothing) and a point count that the
    // reader cannot hold (nothing after the colour is read; the stroke gains nothing).
    void readStroke(Reader& reader);

    float scaleX;
    float scaleY;
    float offsetX;
    float offsetY;
    float width = 1.0f;  // base quad size of spline drawing; layer painting ignores it
    Vector<StrokePoint> points;
    std::int32_t splineSteps = 8;  // interpolation steps per span of spline drawing
};

// offset + scale * value, rounded to float after the product and after the sum (never fused).
float placeCoordinate(float scale, float offset, float value);

}  // namespace strokes
