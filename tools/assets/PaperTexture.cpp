/*
 * Computes the paper in floating point and predicts how paint will look on it. makePaper sums
 * noise and fibres into one shade plane shared by the three channels, then adds each channel's
 * tone and rounds to bytes once, at the end. titleOverPaper and measurePaperRange both go through
 * shownOverPaper, so the preview and the measured figures follow the same blend. The seeds are
 * constants, which keeps the paper the same from build to build.
 */
#include "PaperTexture.h"

#include <algorithm>
#include <cmath>

#include "NoiseField.h"
#include "toolkit/SplitMix.h"

namespace assets {

namespace {

// Fibres: short, slightly bent threads, lighter or darker than the paper, mostly lying across.
void addFibres(std::vector<double>* shade, int width, int height, int count, toolkit::SplitMix* random) {
    for (int f = 0; f < count; ++f) {
        double x = random->uniform(0, width), y = random->uniform(0, height);
        // Within 0.6 radians (about 34 degrees) of horizontal, then about three in ten are turned
        // a quarter circle to stand upright.
        double angle = random->uniform(-0.6, 0.6) + (random->uniform() < 0.3 ? M_PI / 2 : 0.0);
        const double bend = random->uniform(-0.01, 0.01);
        const int length = static_cast<int>(random->uniform(8, 40));
        const double strength = random->uniform(4.0, 11.0) * (random->uniform() < 0.65 ? 1.0 : -1.0);
        // One pixel per step; with a bend of at most 0.01 radians a step, even the longest fibre
        // turns by no more than about 0.4.
        for (int s = 0; s < length; ++s) {
            // Fades in and out along its length, so a fibre has no hard ends.
            const double along = std::sin(M_PI * s / length);
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            // Steps that leave the paper are skipped, not wrapped to the other side.
            if (px >= 0 && py >= 0 && px < width && py < height)
                (*shade)[static_cast<std::size_t>(py) * width + px] += strength * along;
            x += std::cos(angle);
            y += std::sin(angle);
            angle += bend;
        }
    }
}

}  // namespace

// Light paint hides the paper, dark paint lets it through. Canvas 17 over paper 34 gives about
// 32.9, slightly darker than the bare paper that canvas 0 shows.
double shownOverPaper(double canvas, double paper) {
    const double p = canvas / 255.0;
    return (p * p + paper / 255.0 * (1.0 - p)) * 255.0;
}

toolkit::Image makePaper() {
    const int w = kPaperWidth, h = kPaperHeight;
    const FractalNoise mottle(w, h, 160.0, 4, 11);
    const FractalNoise grain(w, h, 3.0, 2, 12);
    const FractalNoise tint(w, h, 300.0, 2, 13);
    std::vector<double> shade(static_cast<std::size_t>(w) * h);
    // One generator feeds the speckle first and the fibres after it, so a change to the size or
    // the loop order moves every fibre too.
    toolkit::SplitMix random(14);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shade[static_cast<std::size_t>(y) * w + x] =
                5.0 * mottle.at(x, y) + 4.0 * grain.at(x, y) + 2.5 * random.signedUnit();
    addFibres(&shade, w, h, 2500, &random);

    toolkit::Image paper(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double s = shade[static_cast<std::size_t>(y) * w + x];
            const double warm = 3.0 * tint.at(x, y);  // a slow drift between warmer and cooler patches
            // Warmth moves red and blue in opposite directions and leaves green alone: s = 10 and
            // warm = 2 give 46, 40, 33.
            const double rgb[3] = {kPaperTone[0] + s + warm, kPaperTone[1] + s, kPaperTone[2] + s * 0.9 - warm};
            for (int c = 0; c < 3; ++c)
                paper.at(x, y)[c] = static_cast<std::uint8_t>(std::clamp(std::lround(rgb[c]), 0L, 255L));
        }
    return paper;
}

toolkit::Image titleOverPaper(const toolkit::Image& paper) {
    // The eight band colours the title scene blends from red to cream, and its black rays (their colour jitter
    // lifts them to about 0.1).
    static const double kBands[8][3] = {{214, 32, 50},   {219, 59, 68},   {224, 87, 87},   {229, 115, 106},
                                        {234, 143, 125}, {239, 171, 143}, {244, 199, 162}, {249, 227, 181}};
    constexpr double kRay = 25.0;
    toolkit::Image out(512, 256, 3);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            // The half-band offset makes the first band 16 rows high; the clamp keeps rows from
            // 240 on in band 7, which is therefore 48 rows high.
            const int band = std::clamp((y + 16) / 32, 0, 7);
            // Rays from the burst's centre (154, 51) at every 2 pi / 14, 3 pixels wide.
            const double angle = std::atan2(y - 51.0, x - 154.0);
            // Snaps to the nearest of the fourteen directions; the sine below then gives the
            // pixel's perpendicular distance from that ray, so a ray is equally wide along its
            // whole length.
            const double nearest = std::round(angle / (2 * M_PI / 14)) * (2 * M_PI / 14);
            const double off = std::hypot(x - 154.0, y - 51.0) * std::fabs(std::sin(angle - nearest));
            const bool ray = off < 1.5;
            const std::uint8_t* p = paper.at(x * paper.width / 512, y * paper.height / 256);
            // No clamp is needed: with both inputs in 0-255 the blend stays in that range.
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = static_cast<std::uint8_t>(std::lround(shownOverPaper(ray ? kRay : kBands[band][c], p[c])));
        }
    return out;
}

PaperRange measurePaperRange(const toolkit::Image& paper) {
    PaperRange range{};
    // The paper needs at least one pixel, as the mean divides by n.
    const std::size_t n = static_cast<std::size_t>(paper.width) * paper.height;
    for (int c = 0; c < 3; ++c) {
        double sum = 0.0, lightestPaper = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = paper.pixels[i * 3 + c];
            sum += v;
            lightestPaper = std::max(lightestPaper, v);
        }
        range.meanPaper[c] = sum / static_cast<double>(n);
        auto darkestOver = [](double p) {
            double best = 255.0;
            // Tries all 256 byte values, so the result is one that a stored canvas can really
            // reach.
            for (int canvas = 0; canvas <= 255; ++canvas) best = std::min(best, shownOverPaper(canvas, p));
            return best;
        };
        range.darkest[c] = darkestOver(range.meanPaper[c]);
        range.lightest[c] = shownOverPaper(255.0, range.meanPaper[c]);
        // A lighter paper never gives a darker minimum, so the lightest value is the worst case.
        // It is found per channel and may come from different pixels.
        range.darkestAnyPixel[c] = darkestOver(lightestPaper);
    }
    return range;
}

}  // namespace assets
