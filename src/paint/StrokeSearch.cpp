/*
 * Looks for one stroke through a seed point that brings the canvas closer to the target, using
 * estimates on the level's grid instead of painting. search derives a rough colour, grow lays a
 * path with it, and evaluate works out the path's coverage, its best paint colour and the error it
 * removes; the better of a curved and a straight path wins. The working buffers are members
 * overwritten by each call, so one object can serve only one search at a time.
 */
#include "paint/StrokeSearch.h"

#include <algorithm>
#include <cmath>

#include "paint/Image.h"

namespace paint {

namespace {

float distance2(const float* a, const float* b) {
    float s = 0.0f;
    for (int c = 0; c < 3; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
    return s;
}

// Turning more than this between segments makes a stroke crumple into a blot.
constexpr float kMaxTurnCos = 0.5f;  // 60 degrees

}  // namespace

// Walks from the seed segment by segment, first along the grid's direction and then against it,
// and joins both runs into one path. The colour only decides where a run stops. The result has at
// least two points, and no more than maxPoints as long as that is 2 or more.
void StrokeSearch::grow(const LevelSetup& setup, float seedX, float seedY, const float colour[3], bool curved,
                        int maxPoints, std::vector<strokes::FilePoint>* points) {
    const LevelGrid& grid = *setup.grid;
    float sx = 0.0f, sy = 0.0f;
    grid.direction(grid.cellX(seedX), grid.cellY(seedY), &sx, &sy);
    // Half the points each way; what one side does not use the other may.
    for (int side = 0; side < 2; ++side) {
        std::vector<strokes::FilePoint>& run = side == 0 ? forward_ : backward_;
        run.clear();
        // The seed takes one point. With maxPoints = 8 the forward run may take 4; if it stops
        // after 2, the backward run may take 8 - 1 - 2 = 5.
        const int room = side == 0 ? (maxPoints - 1 + 1) / 2 : maxPoints - 1 - static_cast<int>(forward_.size());
        float x = seedX, y = seedY;
        float dx = side == 0 ? sx : -sx, dy = side == 0 ? sy : -sy;
        for (int k = 0; k < room; ++k) {
            const float nx = x + setup.segment * dx, ny = y + setup.segment * dy;
            if (nx < 0.0f || ny < 0.0f || nx > float(kCanvasWidth) || ny > float(kCanvasHeight)) break;
            const int cx = grid.cellX(nx), cy = grid.cellY(ny);
            // Stop where the canvas already matches the target better than the stroke's colour would.
            if (grid.paintable(cx, cy) <= 0.0f ||
                distance2(grid.target(cx, cy), colour) > distance2(grid.target(cx, cy), grid.canvas(cx, cy)))
                break;
            run.push_back({nx, ny});
            x = nx;
            y = ny;
            if (curved) {
                float tx = 0.0f, ty = 0.0f;
                grid.direction(cx, cy, &tx, &ty);
                float dot = tx * dx + ty * dy;
                // The grid's direction may point either way along its line, so it is flipped to
                // agree with the walk; otherwise the path could double back on itself.
                if (dot < 0.0f) {
                    tx = -tx;
                    ty = -ty;
                    dot = -dot;
                }
                // A sharper turn does not end the run: the walk keeps its old direction and tries
                // the next segment.
                if (dot >= kMaxTurnCos) {
                    dx = tx;
                    dy = ty;
                }
            }
        }
    }
    points->clear();
    // The backward run was stored from the seed outwards, so it is reversed: b1, b2 and f1 become
    // b2, b1, seed, f1.
    for (auto it = backward_.rbegin(); it != backward_.rend(); ++it) points->push_back(*it);
    points->push_back({seedX, seedY});
    points->insert(points->end(), forward_.begin(), forward_.end());
    if (points->size() < 2) {
        // Too little room either way: one short segment along the edge, so the seed is painted at least.
        const float half = 0.5f * setup.segment;
        // Clamping shortens the segment at an edge: with a segment of 10 and a seed at x = 2
        // heading along x, it runs from 0 to 7.
        const float ax = std::clamp(seedX - half * sx, 0.0f, float(kCanvasWidth));
        const float ay = std::clamp(seedY - half * sy, 0.0f, float(kCanvasHeight));
        const float bx = std::clamp(seedX + half * sx, 0.0f, float(kCanvasWidth));
        const float by = std::clamp(seedY + half * sy, 0.0f, float(kCanvasHeight));
        points->assign({{ax, ay}, {bx, by}});
    }
}

// Merges the stamps' masks into one coverage per cell, fits the colour by least squares and
// compares the squared error before and after. It leaves out->points alone. Returns false for
// fewer than two points, a path whose stamps miss the grid, or one that covers nothing.
bool StrokeSearch::evaluate(const LevelSetup& setup, const std::vector<strokes::FilePoint>& points,
                            Candidate* out) {
    const LevelGrid& grid = *setup.grid;
    const StampMasks& masks = *setup.masks;
    const int scale = grid.scale(), radius = masks.radius(), side = masks.side();
    if (points.size() < 2) return false;

    // The cells the stamps reach.
    int x0 = grid.width(), y0 = grid.height(), x1 = 0, y1 = 0;
    for (const strokes::FilePoint& p : points) {
        const int cx = static_cast<int>(std::floor(p.x / scale)), cy = static_cast<int>(std::floor(p.y / scale));
        x0 = std::min(x0, cx - radius);
        y0 = std::min(y0, cy - radius);
        // x1 and y1 are exclusive ends, hence the extra 1.
        x1 = std::max(x1, cx + radius + 1);
        y1 = std::max(y1, cy + radius + 1);
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, grid.width());
    y1 = std::min(y1, grid.height());
    if (x0 >= x1 || y0 >= y1) return false;
    const int w = x1 - x0, h = y1 - y0;
    // The share of old canvas still showing in each cell. Each stamp multiplies it by 1 - its
    // coverage, so two stamps of 0.5 leave 0.25, a coverage of 0.75.
    uncovered_.assign(std::size_t(w) * std::size_t(h), 1.0f);

    strokes::forEachStamp(points.data(), static_cast<int>(points.size()), setup.size, [&](const strokes::Stamp& s) {
        const float gx = s.x / float(scale), gy = s.y / float(scale);
        const int cx = static_cast<int>(std::floor(gx)), cy = static_cast<int>(std::floor(gy));
        const float* m = masks.mask(static_cast<int>(s.angle), gx - float(cx), gy - float(cy));
        const int mx0 = std::max(0, x0 - (cx - radius)), my0 = std::max(0, y0 - (cy - radius));
        const int mx1 = std::min(side, x1 - (cx - radius)), my1 = std::min(side, y1 - (cy - radius));
        for (int my = my0; my < my1; ++my) {
            // Mask cell (mx, my) lies on region cell (cx - radius + mx - x0, cy - radius + my - y0).
            const std::ptrdiff_t row = std::ptrdiff_t(cy - radius + my - y0) * w + (cx - radius - x0);
            const float* mrow = m + my * side;
            for (int mx = mx0; mx < mx1; ++mx) uncovered_[std::size_t(row + mx)] *= 1.0f - mrow[mx];
        }
    });

    double base = 0.0, u2 = 0.0, au[3] = {0, 0, 0}, aa = 0.0, covered = 0.0;
    for (int y = y0; y < y1; ++y) {
        const float* left = &uncovered_[std::size_t(y - y0) * std::size_t(w)];
        for (int x = x0; x < x1; ++x) {
            const float a = 1.0f - left[x - x0];
            // A cell skipped here is missing from the error before and after alike, so the gain
            // stays consistent.
            if (a <= 1e-4f) continue;
            const float* t = grid.target(x, y);
            const float* c = grid.canvas(x, y);
            for (int ch = 0; ch < 3; ++ch) {
                const float r = t[ch] - c[ch];
                // What the paint has to add once the old canvas is dimmed: target 120, canvas 100
                // and a = 0.5 give u = 70, which a colour of 140 meets exactly.
                const float u = t[ch] - c[ch] * (1.0f - a);
                base += double(r) * r;
                u2 += double(u) * u;
                au[ch] += double(a) * u;
            }
            aa += double(a) * a;
            covered += a;
        }
    }
    if (aa <= 0.0) return false;
    const float best[3] = {float(au[0] / aa), float(au[1] / aa), float(au[2] / aa)};
    out->color = setup.colors->choose(best);
    double after = u2 + 0.0;
    for (int ch = 0; ch < 3; ++ch) {
        // Expands the sum of (u - e * a) squared from the totals, so the colour actually chosen,
        // which may differ from best, needs no second pass over the cells.
        const double e = out->color.left[ch];
        after += -2.0 * e * au[ch] + e * e * aa;
    }
    // A cell stands for scale x scale canvas pixels, so at scale 4 its error counts 16 times. The
    // gain is negative when the stroke would make things worse.
    out->gain = (base - after) * double(scale) * double(scale);
    out->coverage = covered * double(scale) * double(scale);
    out->x0 = x0;
    out->y0 = y0;
    out->x1 = x1;
    out->y1 = y1;
    return true;
}

// Returns false when neither path lowers the error; out then has a gain of 0 and is otherwise as
// the caller left it.
bool StrokeSearch::search(const LevelSetup& setup, float seedX, float seedY, int maxPoints, Candidate* out) {
    const LevelGrid& grid = *setup.grid;
    // setup.maxPoints must be at least 2, because std::clamp needs its bounds in order.
    maxPoints = std::clamp(maxPoints, 2, setup.maxPoints);
    // The colour the stroke will roughly have: the target around the seed.
    const int reach = std::max(0, setup.masks->radius() / 2);
    const int cx = grid.cellX(seedX), cy = grid.cellY(seedY);
    float colour[3] = {0, 0, 0};
    int n = 0;
    for (int y = std::max(0, cy - reach); y <= std::min(grid.height() - 1, cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x <= std::min(grid.width() - 1, cx + reach); ++x, ++n)
            for (int c = 0; c < 3; ++c) colour[c] += grid.target(x, y)[c];
    for (float& c : colour) c /= float(std::max(n, 1));
    // What a stroke can leave of it: a light brush texture keeps the darkest paint above black.
    const PaintColor reachable = setup.colors->choose(colour);
    std::copy(reachable.left, reachable.left + 3, colour);

    bool found = false;
    // Zero is the bar to beat, so a stroke that gains nothing is refused; on a tie the curved
    // path, tried first, stays.
    out->gain = 0.0;
    for (const bool curved : {true, false}) {
        grow(setup, seedX, seedY, colour, curved, maxPoints, &trial_.points);
        if (evaluate(setup, trial_.points, &trial_) && trial_.gain > out->gain) {
            // trial_ takes over out's old contents, which is harmless because grow clears the
            // points before refilling them.
            std::swap(*out, trial_);
            found = true;
        }
    }
    return found;
}

}  // namespace paint
