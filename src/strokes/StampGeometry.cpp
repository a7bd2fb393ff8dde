/*
 * Works out the size, placement and colour of brush stamps as plain values, without drawing.
 * levelStampSize turns a level and size factor into half-sizes, segmentStamp puts a stamp of that
 * size on a segment, and stampWorldMatrix turns the finished stamp into a transform. strokeColor
 * is a separate path that sends green and red through scaleColorByte.
 */
#include "strokes/StampGeometry.h"

#include <cmath>

#include "strokes/Stroke.h"

namespace strokes {

gfx::Matrix stampWorldMatrix(const Stamp& stamp) {
    return gfx::multiply(gfx::multiply(gfx::scalingMatrix(stamp.halfWidth, stamp.halfHeight, 1.0f),
                                       gfx::rotationZMatrix(stamp.angle)),
                         gfx::translationMatrix(stamp.x, stamp.y, stamp.z));
}

StampSize levelStampSize(int level, float ratioX, float ratioY, float sizeFactor) {
    const float sx = ratioX * sizeFactor;
    const float sy = ratioY * sizeFactor;
    // Left to right in float: (1.35 * s) rounded, then times the level.
    return {kQuadSizeFactor * sx * static_cast<float>(level), kQuadSizeFactor * sy * static_cast<float>(level)};
}

StampSize levelStampSize(int level, float sizeFactor) {
    // Level 3 with size factor 1 has ratio 8, so both half-sizes are about 1.35 * 8 * 3 = 32.4.
    const float ratio = std::ldexp(1.0f, level);
    return levelStampSize(level, ratio, ratio, sizeFactor);
}

std::uint8_t scaleColorByte(std::uint8_t byte, float colorFactor) {
    // Byte 200 reads as -56, so a factor of 1.5 gives -84, stored as 172; byte 100 gives 150,
    // clamped to 127.
    float product = static_cast<float>(static_cast<std::int8_t>(byte)) * colorFactor;
    // Written so that a NaN product lands on -128 instead of an undefined conversion.
    product = product > 127.0f ? 127.0f : (product >= -128.0f ? product : -128.0f);
    return static_cast<std::uint8_t>(static_cast<int>(product));
}

surfaces::Color strokeColor(surfaces::Color pointColor, std::uint8_t alpha, float colorFactor) {
    surfaces::Color color = pointColor;
    color.setAlpha(alpha);
    if (colorFactor != 0.0f) {
        color.setGreen(scaleColorByte(color.green(), colorFactor));
        color.setRed(scaleColorByte(color.red(), colorFactor));
    }
    return color;
}

Stamp segmentStamp(float x0, float y0, float x1, float y1, int segment, int step, StampSize size) {
    const float t = 0.25f * static_cast<float>(step);
    Stamp stamp;
    stamp.x = placeCoordinate(x1 - x0, x0, t);
    stamp.y = placeCoordinate(y1 - y0, y0, t);
    stamp.halfWidth = size.halfWidth;
    stamp.halfHeight = size.halfHeight;
    stamp.angle = static_cast<float>(segment + step);
    return stamp;
}

}  // namespace strokes
