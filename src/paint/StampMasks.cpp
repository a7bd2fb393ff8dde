/*
 * Samples the brush once, up front, into a table of small coverage masks, so that an estimate only
 * has to look one up. The constructor fills a mask for each whole-radian turn and each of the 4 x
 * 4 centre positions within a cell; mask picks the one that fits and returns a pointer into the
 * table, which stays owned by this object. Both compute the same index (turn, then py, then px,
 * then the cells row by row) and must change together.
 */
#include "paint/StampMasks.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

// Bilinear alpha with wrap addressing, levels 0..1.
float sampleAlpha(const BrushTexture& brush, float u, float v) {
    const int w = brush.width, h = brush.height;
    // Texel centres lie at half positions: with w = 4, u = 0.125 gives x = 0 and fx = 0, the first
    // texel alone.
    const float x = u * w - 0.5f, y = v * h - 0.5f;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    const auto at = [&](int tx, int ty) {
        // % keeps the sign, hence the second step: tx = -1 with w = 4 becomes -1 + 4 = 3, the last
        // texel.
        tx = ((tx % w) + w) % w;
        ty = ((ty % h) + h) % h;
        return float(brush.rgba[(std::size_t(ty) * std::size_t(w) + std::size_t(tx)) * 4 + 3]);
    };
    const float top = at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx;
    const float bottom = at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx;
    return (top * (1 - fy) + bottom * fy) / 255.0f;
}

}  // namespace

StampMasks::StampMasks(const BrushTexture& brush, strokes::StampSize size, int scale, int maxTurn)
    : scale_(std::max(1, scale)), maxTurn_(std::max(0, maxTurn)) {
    const float hx = size.halfWidth, hy = size.halfHeight;
    const float reach = std::sqrt(hx * hx + hy * hy);
    // The half diagonal bounds the stamp at any turn, and the extra cell allows for a centre
    // anywhere in its own cell. Half sizes 3 and 4 at scale 2 give ceil(2.5) + 1 = 4.
    radius_ = static_cast<int>(std::ceil(reach / scale_)) + 1;
    const int n = side();
    masks_.assign(std::size_t(maxTurn_ + 1) * kPhases * kPhases * std::size_t(n) * std::size_t(n), 0.0f);
    // The table is already sized and zeroed, so mask still returns a readable, empty mask.
    if (!(hx > 0.0f) || !(hy > 0.0f) || brush.width <= 0 || brush.height <= 0) return;
    // Each cell is the mean of a few samples spread over it (a quick estimate needs no more).
    const int samples = std::min(scale_, 2);
    const float perSample = 1.0f / float(samples * samples);
    const float spacing = float(scale_) / float(samples);
    for (int turn = 0; turn <= maxTurn_; ++turn) {
        const float c = std::cos(float(turn)), s = std::sin(float(turn));
        for (int py = 0; py < kPhases; ++py)
            for (int px = 0; px < kPhases; ++px) {
                float* m = &masks_[((std::size_t(turn) * kPhases + std::size_t(py)) * kPhases + std::size_t(px)) *
                                   std::size_t(n) * std::size_t(n)];
                // The centre, in canvas pixels from the corner of its cell.
                const float cx = (px + 0.5f) / kPhases * scale_, cy = (py + 0.5f) / kPhases * scale_;
                for (int gy = 0; gy < n; ++gy)
                    for (int gx = 0; gx < n; ++gx) {
                        float sum = 0.0f;
                        for (int sy = 0; sy < samples; ++sy)
                            for (int sx = 0; sx < samples; ++sx) {
                                const float dx = (gx - radius_) * scale_ + (sx + 0.5f) * spacing - cx;
                                const float dy = (gy - radius_) * scale_ + (sy + 0.5f) * spacing - cy;
                                // Turns the offset back by the stamp's angle and scales it so that
                                // the stamp spans -1 to 1 both ways.
                                const float lx = (dx * c + dy * s) / hx;
                                const float ly = (-dx * s + dy * c) / hy;
                                if (lx < -1.0f || lx >= 1.0f || ly <= -1.0f || ly > 1.0f) continue;
                                sum += sampleAlpha(brush, (lx + 1.0f) * 0.5f, (1.0f - ly) * 0.5f);
                            }
                        // Samples outside the stamp count as zero: two of four inside at full
                        // alpha give 0.5.
                        m[gy * n + gx] = sum * perSample;
                    }
            }
    }
}

const float* StampMasks::mask(int turn, float fx, float fy) const {
    const int t = std::clamp(turn, 0, maxTurn_);
    // A centre at 0.6 gives int(2.4) = phase 2, whose mask was made for a centre at 2.5 / 4 =
    // 0.625.
    const int px = std::clamp(static_cast<int>(fx * kPhases), 0, kPhases - 1);
    const int py = std::clamp(static_cast<int>(fy * kPhases), 0, kPhases - 1);
    const int n = side();
    return &masks_[((std::size_t(t) * kPhases + std::size_t(py)) * kPhases + std::size_t(px)) * std::size_t(n) *
                   std::size_t(n)];
}

}  // namespace paint
