/*
 * Turns a picture into strokes by preparing what the two painting methods share and then running
 * the chosen one. The constructor brings the options into range and builds the per-level set-up
 * once; paintPicture, which is const, reads them for each picture. It settles the target, starting
 * canvas, paintable mask and stroke caps, hands them over as a PaintJob, and keeps the canvas the
 * method leaves so that the next picture can start from it. The PSNR functions measure such a
 * result afterwards.
 */
#include "paint/Painter.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "paint/LevelGrid.h"
#include "paint/PaintJob.h"
#include "paint/Picture.h"

namespace paint {

namespace {

// A pixel belongs to a paint-over when some channel of its target moved by more than this (levels, after a
// 3 x 3 average), or lies within kChangeMargin pixels of one that did.
constexpr float kChangeLevels = 6.0f;
constexpr int kChangeMargin = 2;

std::vector<float> changedPixels(const Image& now, const Image& before) {
    const std::size_t pixels = std::size_t(now.width) * std::size_t(now.height);
    std::vector<float> change(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        float d = 0.0f;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(now.rgb[i * 3 + std::size_t(c)] - before.rgb[i * 3 + std::size_t(c)]));
        change[i] = d;
    }
    change = boxSum(change, now.width, now.height, 1);
    for (float& c : change) c = c / 9.0f > kChangeLevels ? 1.0f : 0.0f;
    // Grown by the margin: any marked pixel within it marks this one.
    change = boxSum(change, now.width, now.height, kChangeMargin);
    // A sum of 0 and 1 marks is a whole count, so 0.5 parts none from one or more.
    for (float& c : change) c = c > 0.5f ? 1.0f : 0.0f;
    return change;
}

// Gives 1 for any value below 2, fractions included.
int powerOfTwoAtMost(float value) {
    int p = 1;
    while (float(p * 2) <= value) p *= 2;
    return p;
}

// The options brought within what the painter takes.
PainterOptions sanitized(PainterOptions o) {
    for (int& m : o.maxStrokes) m = std::clamp(m, 0, strokes::kMaxStrokesPerSet);
    // Clamping would let a NaN through, so non-finite factors become 1 instead.
    o.sizeFactor = std::isfinite(o.sizeFactor) ? std::clamp(o.sizeFactor, kMinSizeFactor, kMaxSizeFactor) : 1.0f;
    if (!std::isfinite(o.colorFactor)) o.colorFactor = 1.0f;
    o.framesPerPicture = std::max(0, o.framesPerPicture);
    // hardware_concurrency may return 0 when the count is unknown.
    if (o.threads <= 0) o.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return o;
}

}  // namespace

struct Painter::Setup {
    LevelParameterSet levels;
};

LevelParameterSet makeLevelParameters(const BrushTexture& brush, float sizeFactor) {
    // Per level 3, 2, 1: points per stroke at most, and the least error a stroke must remove per pixel of its
    // stamp's square (squared levels summed over the channels).
    constexpr std::array<int, 3> kMaxPoints{10, 14, 14};
    constexpr std::array<float, 3> kMinGainPerPixel{30.0f, 20.0f, 10.0f};
    constexpr float kSegmentPerHalfSize = 1.0f;
    LevelParameterSet set;
    for (std::size_t i = 0; i < set.size(); ++i) {
        LevelParameters& p = set[i];
        p.level = kLevels[i];
        p.size = strokes::levelStampSize(p.level, sizeFactor);
        const float h = std::max(p.size.halfWidth, p.size.halfHeight);
        p.scale = std::clamp(powerOfTwoAtMost(h / 5.0f), 1, 4);
        p.segment = std::max(1.0f, kSegmentPerHalfSize * h);
        p.maxPoints = kMaxPoints[i];
        // Half-size 10 at level 3 needs 30 x 20 x 20 = 12000; its scale above is 2, since 10 / 5 =
        // 2.
        p.minGain = kMinGainPerPixel[i] * (2.0f * h) * (2.0f * h);
        p.directionRadius = std::max(2.0f, 0.5f * h);
        p.masks = std::make_unique<StampMasks>(brush, p.size, p.scale, p.maxPoints + 2);
    }
    return set;
}

Painter::Painter(const PainterOptions& options, const PaintData& data)
    : options_(sanitized(options)),
      data_(data),
      screen_(data.paper),
      colors_(data.brush.meanColor(), options_.colorFactor),
      setup_(std::make_unique<Setup>()) {
    setup_->levels = makeLevelParameters(data_.brush, options_.sizeFactor);
}

// Defaulted here, where Setup is complete, because unique_ptr must see the whole type to delete
// it.
Painter::~Painter() = default;

strokes::StampSize Painter::stampSize(int level) const {
    return strokes::levelStampSize(level, options_.sizeFactor);
}

PaintedPicture Painter::paintPicture(const Image& picture, const PaintedPicture* previous,
                                     const std::vector<float>* region) const {
    PaintedPicture out;
    out.picture = picture.width == kCanvasWidth && picture.height == kCanvasHeight ? picture : fitToCanvas(picture);
    out.target = options_.target == Target::Screen ? screen_.canvasFor(out.picture) : out.picture;

    SimulatedCanvas canvas(data_.brush);
    std::vector<float> paintable;
    if (previous) {
        canvas.pixels() = previous->canvas;
        // An unchanged picture gives a mask of zeros, not an empty one, which would mean
        // everywhere.
        paintable = changedPixels(out.target, previous->target);
    }
    // With both masks present, multiplying keeps the pixels set in both.
    if (region) {
        if (paintable.empty()) paintable = *region;
        else
            for (std::size_t i = 0; i < paintable.size() && i < region->size(); ++i) paintable[i] *= (*region)[i];
    }
    std::array<int, 3> caps = options_.maxStrokes;
    if (options_.framesPerPicture > 0)
        for (std::size_t i = 0; i < caps.size(); ++i)
            caps[i] = std::min(caps[i], options_.framesPerPicture * kFrameBudget[i]);
    const PaintJob job{out.target, paintable, caps, options_.framesPerPicture, options_.threads, options_.seed,
                       options_.sizeFactor, colors_};
    out.strokes = options_.method == Method::Classic ? paintClassic(job, setup_->levels, canvas)
                                                     : paintOptimized(job, setup_->levels, canvas);
    out.canvas = std::move(canvas.pixels());
    return out;
}

Image Painter::screenOf(const CanvasPixels& canvas) const {
    return screen_.screenOf(canvasColors(canvas));
}

double Painter::canvasPsnr(const PaintedPicture& painted) const {
    return psnr(canvasColors(painted.canvas), painted.target);
}

// Measured against the picture, whereas canvasPsnr uses the target, which for Target::Screen has
// been adjusted for the paper.
double Painter::screenPsnr(const PaintedPicture& painted) const {
    return psnr(screenOf(painted.canvas), painted.picture);
}

}  // namespace paint
