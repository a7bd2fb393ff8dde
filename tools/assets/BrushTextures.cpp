/*
 * Computes soft-edged dabs with bristle marks as coverage from 0 to 1, then turns that coverage
 * into pixels. One routine does the geometry and the noise for a given shape; the two brushes
 * store its result as alpha under one constant light colour, and the grey picture stores it
 * directly as brightness. Everything that varies between the dabs, noise seeds included, comes
 * from the shape's numbers, so a changed look means a changed initialiser. The preview works the
 * other way round, flattening a finished RGBA dab onto grey.
 */
#include "BrushTextures.h"

#include <algorithm>
#include <cmath>

#include "NoiseField.h"

namespace assets {

namespace {

struct DabShape {
    int side;
    double radius;       // of the outline, in pixels
    double softness;     // width of the fall-off inside the outline, in pixels
    double wobble;       // how far the outline strays from the circle, in pixels
    double bristles;     // depth of the bristle marks, 0 to 1
    double bristlePitch; // distance between bristles, in pixels
    std::uint64_t seed;
};

// Coverage 0..1 of the dab at every pixel, rows top first.
std::vector<double> dabCoverage(const DabShape& shape) {
    const NoiseField outline(9, 1, shape.seed);           // around the circle: 9 bumps
    const NoiseField bristle(1, 64, shape.seed + 1);       // across the bristles
    const NoiseField breaks(6, 64, shape.seed + 2);        // along each bristle: where it runs dry
    std::vector<double> coverage(static_cast<std::size_t>(shape.side) * shape.side);
    const double centre = shape.side / 2.0;
    for (int y = 0; y < shape.side; ++y)
        for (int x = 0; x < shape.side; ++x) {
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const double r = std::hypot(dx, dy);
            // The angle runs from 0 to 9 over a full turn, the same 9 the outline field is made
            // with; an angle of 0 gives 4.5.
            const double turn = (std::atan2(dy, dx) + M_PI) / (2.0 * M_PI) * 9.0;
            const double edge = shape.radius + shape.wobble * outline.at(turn, 0.0);
            // Full coverage from `softness` pixels inside the edge, none at the edge or beyond.
            // With radius 29, softness 7 and no wobble, r = 22 gives 1, 25.5 gives 0.5 and 29
            // gives 0.
            double inside = std::clamp((edge - r) / shape.softness, 0.0, 1.0);
            // Smoothstep flattens the ramp at both ends, so the fall-off has no visible crease:
            // 0.25 becomes about 0.16, while 0, 0.5 and 1 stay put.
            inside = inside * inside * (3.0 - 2.0 * inside);
            // Depends on y alone, so the bristles lie along x.
            const double across = (y + 0.5) / shape.bristlePitch;
            // x is divided by 12 so that the breaks change slowly along a bristle. Noise between
            // -1 and 1 would give -0.1 to 1.1 here, hence the clamp in the next step.
            const double marks = 0.5 + 0.5 * bristle.at(0.0, across) * 0.8 + 0.2 * breaks.at(x / 12.0, across);
            // Marks can only thin the dab: at a depth of 0.45, a mark of 0 still leaves 55% of the
            // coverage.
            const double c = inside * (1.0 - shape.bristles * (1.0 - std::clamp(marks, 0.0, 1.0)));
            // The border is zeroed outright, so it holds for any radius, wobble or noise.
            const bool border = x == 0 || y == 0 || x == shape.side - 1 || y == shape.side - 1;
            coverage[static_cast<std::size_t>(y) * shape.side + x] = border ? 0.0 : c;
        }
    return coverage;
}

toolkit::Image rgbaDab(const DabShape& shape) {
    const std::vector<double> coverage = dabCoverage(shape);
    toolkit::Image dab(shape.side, shape.side, 4);
    for (int y = 0; y < shape.side; ++y)
        for (int x = 0; x < shape.side; ++x) {
            std::uint8_t* p = dab.at(x, y);
            p[0] = 250;
            p[1] = 246;
            p[2] = 238;
            // Coverage never leaves 0 to 1, so the rounded value fits a byte.
            p[3] = static_cast<std::uint8_t>(std::lround(255.0 * coverage[static_cast<std::size_t>(y) * shape.side + x]));
        }
    return dab;
}

}  // namespace

toolkit::Image makePaintingBrush() { return rgbaDab({64, 29.0, 7.0, 1.2, 0.45, 2.2, 21}); }

toolkit::Image makeSmallBrush() { return rgbaDab({32, 14.0, 4.0, 1.0, 0.35, 1.6, 22}); }

toolkit::Image makeBrushPicture() {
    const DabShape shape{64, 27.0, 9.0, 2.2, 0.5, 2.6, 23};
    const std::vector<double> coverage = dabCoverage(shape);
    toolkit::Image picture(shape.side, shape.side, 1);
    for (std::size_t i = 0; i < coverage.size(); ++i)
        picture.pixels[i] = static_cast<std::uint8_t>(std::lround(255.0 * coverage[i]));
    return picture;
}

// Needs four channels, since the alpha is read from index 3. Alpha 0 shows the grey 40, alpha 255
// the dab's own colour.
toolkit::Image brushPreview(const toolkit::Image& rgba) {
    toolkit::Image out(rgba.width, rgba.height, 3);
    for (int y = 0; y < rgba.height; ++y)
        for (int x = 0; x < rgba.width; ++x) {
            const double a = rgba.at(x, y)[3] / 255.0;
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = static_cast<std::uint8_t>(std::lround(rgba.at(x, y)[c] * a + 40.0 * (1.0 - a)));
        }
    return out;
}

}  // namespace assets
