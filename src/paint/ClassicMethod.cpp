// The classic method, the painter's baseline: for each level from coarse to fine, the picture blurred in
// proportion to the brush; on a grid of brush-sized cells, wherever the canvas differs from the blurred picture
// by more than a threshold on average, one curved stroke from the cell's worst pixel, in the blurred picture's
// colour there, stepping one brush size at a time along the normal of its Sobel gradient until the colour no
// longer suits. A level's strokes are all chosen against the canvas as the coarser levels left it, then painted
// in random order. The player paints the levels side by side; the canvas reported is the one it shows.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "paint/LevelGrid.h"
#include "paint/PaintJob.h"
#include "raster/Renderer.h"
#include "toolkit/SplitMix.h"

namespace paint {

namespace {

// Mean colour distance above which a cell gets a stroke (levels 0..255).
constexpr float kThreshold = 25.0f;
// Blur of the reference, per brush half-size; grid cell per half-size.
constexpr float kBlurFactor = 0.5f;
constexpr float kGridFactor = 1.0f;
// Points of a stroke: it may stop from the fourth on, and has at most this many.
constexpr int kMinPoints = 4;
constexpr int kMaxPoints = 12;

// A Gaussian blur of deviation `sigma`, as three box blurs in a row (whose widths make up the same variance),
// so that its cost does not grow with the blur.
Image gaussianBlur(const Image& image, float sigma) {
    if (sigma < 0.5f) return image;
    const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) / 2.0f)));
    const float share = 1.0f / float((2 * radius + 1) * (2 * radius + 1));
    Image out(image.width, image.height);
    std::vector<float> channel(std::size_t(image.width) * std::size_t(image.height));
    for (int c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = image.rgb[i * 3 + std::size_t(c)];
        for (int pass = 0; pass < 3; ++pass) {
            channel = boxSum(channel, image.width, image.height, radius);
            for (float& v : channel) v *= share;
        }
        for (std::size_t i = 0; i < channel.size(); ++i) out.rgb[i * 3 + std::size_t(c)] = channel[i];
    }
    return out;
}

float distance(const float* a, const float* b) {
    float s = 0.0f;
    for (int c = 0; c < 3; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(s);
}

float luminance(const Image& image, int x, int y) {
    const float* p = image.at(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

struct Layer {
    const Image& reference;
    const Image& canvas;
    float radius;
    const PaintColors& colors;
};

strokes::StrokeRecord makeStroke(const Layer& layer, int x0, int y0, PaintColor* color) {
    const Image& ref = layer.reference;
    *color = layer.colors.choose(ref.at(x0, y0));
    const float* wanted = ref.at(x0, y0);
    strokes::StrokeRecord record;
    record.color = color->record;
    float x = x0 + 0.5f, y = y0 + 0.5f;
    record.points.push_back({x, y});
    float lastDx = 0.0f, lastDy = 0.0f;
    for (int i = 1; i < kMaxPoints; ++i) {
        const int px = std::clamp(static_cast<int>(x), 0, ref.width - 1);
        const int py = std::clamp(static_cast<int>(y), 0, ref.height - 1);
        if (i >= kMinPoints &&
            distance(ref.at(px, py), layer.canvas.at(px, py)) < distance(ref.at(px, py), wanted))
            break;
        const float gx = (luminance(ref, px + 1, py - 1) + 2 * luminance(ref, px + 1, py) + luminance(ref, px + 1, py + 1)) -
                         (luminance(ref, px - 1, py - 1) + 2 * luminance(ref, px - 1, py) + luminance(ref, px - 1, py + 1));
        const float gy = (luminance(ref, px - 1, py + 1) + 2 * luminance(ref, px, py + 1) + luminance(ref, px + 1, py + 1)) -
                         (luminance(ref, px - 1, py - 1) + 2 * luminance(ref, px, py - 1) + luminance(ref, px + 1, py - 1));
        const float length = std::sqrt(gx * gx + gy * gy);
        if (length < 1e-3f) break;
        float dx = -gy / length, dy = gx / length;  // the normal of the gradient
        if (lastDx * dx + lastDy * dy < 0.0f) {
            dx = -dx;
            dy = -dy;
        }
        x += layer.radius * dx;
        y += layer.radius * dy;
        if (x < 0.0f || y < 0.0f || x > float(ref.width) || y > float(ref.height)) break;
        record.points.push_back({x, y});
        lastDx = dx;
        lastDy = dy;
    }
    if (record.points.size() < 2) {
        // A stroke that cannot move still marks its place: one short segment.
        const strokes::FilePoint p = record.points.front();
        record.points.push_back({std::min(p.x + 0.5f * layer.radius, float(ref.width)), p.y});
    }
    return record;
}

}  // namespace

PictureStrokes paintClassic(const PaintJob& job, const LevelParameterSet& levels, SimulatedCanvas& canvas) {
    const CanvasPixels start = canvas.pixels();
    PictureStrokes out;
    std::size_t bytes = 12;
    toolkit::SplitMix rng(job.seed * 0x9E3779B97F4A7C15ull + 17);
    raster::Renderer renderer(static_cast<unsigned>(std::max(0, job.threads)));
    std::vector<raster::Quad> quads;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelParameters& p = levels[i];
        const float radius = std::max(1.0f, p.size.halfWidth);
        const Image reference = gaussianBlur(job.target, kBlurFactor * radius);
        const Image current = canvasColors(canvas.pixels());
        const Layer layer{reference, current, radius, job.colors};
        const int grid = std::max(1, static_cast<int>(std::lround(kGridFactor * radius)));

        struct Planned {
            strokes::StrokeRecord record;
            PaintColor color;
        };
        std::vector<Planned> planned;
        for (int gy = 0; gy < reference.height; gy += grid)
            for (int gx = 0; gx < reference.width; gx += grid) {
                float sum = 0.0f, worst = -1.0f;
                int wx = gx, wy = gy, n = 0;
                bool paintable = job.paintable.empty();
                for (int y = gy; y < std::min(gy + grid, reference.height); ++y)
                    for (int x = gx; x < std::min(gx + grid, reference.width); ++x, ++n) {
                        const float d = distance(reference.at(x, y), current.at(x, y));
                        sum += d;
                        if (d > worst) {
                            worst = d;
                            wx = x;
                            wy = y;
                        }
                        if (!paintable && job.paintable[std::size_t(y) * std::size_t(reference.width) + std::size_t(x)] > 0.0f)
                            paintable = true;
                    }
                if (!paintable || sum / float(std::max(n, 1)) <= kThreshold) continue;
                Planned s;
                s.record = makeStroke(layer, wx, wy, &s.color);
                planned.push_back(std::move(s));
            }
        // Random order (Fisher-Yates on the seeded generator); the budget keeps a random subset.
        for (std::size_t k = planned.size(); k > 1; --k) std::swap(planned[k - 1], planned[rng.next() % k]);
        int cap = job.caps[i];
        if (job.maxFrames > 0) cap = std::min(cap, job.maxFrames * kFrameBudget[i]);
        for (Planned& s : planned) {
            if (static_cast<int>(out[i].size()) >= cap) break;
            const std::size_t size = strokes::recordBytes(s.record.points.size());
            if (bytes + size > kMaxFileBytes) break;
            bytes += size;
            quads.clear();
            SimulatedCanvas::appendQuads(s.record.points, p.size, s.color.drawn, &quads);
            renderer.draw(canvas.target(), canvas.state(), quads.data(), quads.size());
            out[i].push_back(std::move(s.record));
        }
        renderer.finish();  // the next level looks at this canvas
    }
    // What the player shows: the same strokes, levels side by side, over the starting canvas.
    canvas.pixels() = start;
    playStrokes(out, job.sizeFactor, job.colors, canvas, job.threads);
    return out;
}

}  // namespace paint
