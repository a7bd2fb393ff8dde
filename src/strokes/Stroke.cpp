#include "strokes/Stroke.h"

#include <bit>
#include <string>

#include "display/Assertion.h"
#include "strokes/Reader.h"

namespace strokes {

// Stroke files are little-endian and records are read straight into integers and floats.
static_assert(std::endian::native == std::endian::little, "stroke records are read as little-endian words");

namespace {
constexpr int kReservedPoints = 256;
}

float placeCoordinate(float scale, float offset, float value) {
    // Two statements so that no compiler contracts them into one fused multiply-add: the positions must round
    // exactly as two separate float operations.
    volatile float product = scale * value;
    return offset + product;
}

Stroke::Stroke(float sx, float sy, float ox, float oy) : scaleX(sx), scaleY(sy), offsetX(ox), offsetY(oy) {
    points.reserve(kReservedPoints);
}

Stroke::Stroke(const Stroke& other)
    : scaleX(other.scaleX),
      scaleY(other.scaleY),
      offsetX(other.offsetX),
      offsetY(other.offsetY),
      width(other.width),
      splineSteps(other.splineSteps) {
    for (const StrokePoint& p : other.points) points.pushBack(p);
}

void Stroke::addPoint(const StrokePoint& point) {
    StrokePoint placed = point;
    placed.x = placeCoordinate(scaleX, offsetX, point.x);
    placed.y = placeCoordinate(scaleY, offsetY, point.y);
    points.pushBack(placed);
}

void Stroke::readStroke(Reader& reader) {
    std::int32_t pointCount = 0;
    reader.read(&pointCount, 4, 1);
    if (pointCount <= 0) {
        const std::string message =
            "A stroke record of " + std::to_string(pointCount) + " points: a record needs at least one.";
        TESSARY_REPORT(message.c_str());
    }
    surfaces::Color color;
    reader.read(&color.value, 4, 1);
    if (pointCount <= 0) return;

    // A count the source cannot hold is damage, not a stroke: reading it would only deliver zeros (or nothing)
    // while growing the point storage towards gigabytes.
    if (std::int64_t{pointCount} * 8 > reader.remaining()) {
        TESSARY_REPORT("Stroke record longer than the data left.");
        return;
    }
    for (std::int32_t i = 0; i < pointCount; ++i) {
        float xy[2];
        reader.read(&xy[0], 4, 1);
        reader.read(&xy[1], 4, 1);
        StrokePoint p;
        p.x = placeCoordinate(scaleX, offsetX, xy[0]);
        p.y = placeCoordinate(scaleY, offsetY, xy[1]);
        p.z = 0.0f;
        p.color = color;
        points.pushBack(p);
    }
}

}  // namespace strokes
