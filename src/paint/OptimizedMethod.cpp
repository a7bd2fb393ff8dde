// The optimized method: strokes chosen in the player's own order (frame by frame: level 3's batch, then level
// 2's, then level 1's). Each round grows candidate strokes in parallel from the most promising places, spread
// apart, all measured against the same canvas; the best of those that do not touch one another are committed to
// the exact simulated canvas, and the next round measures again.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "paint/LevelGrid.h"
#include "paint/PaintJob.h"
#include "paint/StrokeSearch.h"
#include "toolkit/SplitMix.h"
#include "toolkit/WorkerPool.h"

namespace paint {

namespace {

// Smallest stroke a record holds: count, colour and two points.
constexpr std::size_t kMinRecordBytes = 8 + 2 * 8;
// Rounds that find nothing worth painting try this many times more seeds, up to the most.
constexpr int kMinBatch = 32;
constexpr int kMaxBatch = 4096;
// A stroke must lower the squared error by this much per pixel it covers, on average (summed over the three
// channels: about 1.6 levels each). Less is lost in the canvas's rounding to whole levels, and a long stroke
// that changes nothing could otherwise seem worth painting again and again.
constexpr double kMinGainPerCoveredPixel = 8.0;
// A committed stroke that removed less than this share of the error it promised shows the estimate is wrong
// there: no seed under it is tried again at this level.
constexpr double kFutileShare = 0.25;

struct Seed {
    float potential = 0.0f;
    int cell = 0;  // index in the grid
};

class OptimizedPainter {
public:
    OptimizedPainter(const PaintJob& job, const LevelParameterSet& levels, SimulatedCanvas& canvas)
        : job_(job),
          levels_(levels),
          canvas_(canvas),
          pool_(job.threads),
          searches_(static_cast<std::size_t>(pool_.threads())) {
        const Image current = canvasColors(canvas.pixels());
        for (const LevelParameters& p : levels) {
            grids_.emplace_back(p.scale, job.target, current, job.paintable, p.directionRadius, potentialRadius(p));
            const std::size_t cells = std::size_t(grids_.back().width()) * std::size_t(grids_.back().height());
            tabu_.emplace_back(cells, 0);
            futile_.emplace_back(cells, 0);
            taken_.emplace_back(cells, 0);
        }
    }

    PictureStrokes run() {
        std::array<bool, 3> active{};
        for (std::size_t i = 0; i < active.size(); ++i) active[i] = job_.caps[i] > 0;
        for (int frame = 0; job_.maxFrames <= 0 || frame < job_.maxFrames; ++frame) {
            if (std::none_of(active.begin(), active.end(), [](bool a) { return a; })) break;
            if (std::count(active.begin(), active.end(), true) == 1) {
                // The last level left is painted by nothing else any more: its remaining frames are one batch.
                const std::size_t i = static_cast<std::size_t>(std::find(active.begin(), active.end(), true) - active.begin());
                long long quota = job_.caps[i] - static_cast<long long>(out_[i].size());
                if (job_.maxFrames > 0) quota = std::min(quota, static_cast<long long>(job_.maxFrames - frame) * kFrameBudget[i]);
                paintBatch(i, static_cast<int>(quota), frame);
                break;
            }
            for (std::size_t i = 0; i < active.size(); ++i) {
                if (!active[i]) continue;
                const int quota = std::min(kFrameBudget[i], job_.caps[i] - static_cast<int>(out_[i].size()));
                const int chosen = paintBatch(i, quota, frame);
                // A level that falls short of its frame budget ends here: strokes added later would be painted
                // in this frame by the player, out of the order simulated.
                if (chosen < kFrameBudget[i] || static_cast<int>(out_[i].size()) >= job_.caps[i]) active[i] = false;
            }
        }
        return std::move(out_);
    }

private:
    static int potentialRadius(const LevelParameters& p) {
        return std::max(1, static_cast<int>(std::ceil(p.size.halfWidth / float(p.scale))));
    }

    // Strokes still allowed after the current ones, at their smallest: kept free so that every level can still
    // add strokes within the file size limit.
    std::size_t reservedBytes() const {
        std::size_t strokes = 0;
        for (std::size_t i = 0; i < out_.size(); ++i)
            strokes += std::size_t(std::max(0, job_.caps[i] - static_cast<int>(out_[i].size())));
        return strokes * kMinRecordBytes;
    }

    int pointsAllowed(std::size_t level) const {
        const std::size_t reserve = reservedBytes();
        if (bytes_ + reserve >= kMaxFileBytes) return 2;
        const std::size_t extra = (kMaxFileBytes - bytes_ - reserve) / 8;
        return static_cast<int>(std::min<std::size_t>(std::size_t(levels_[level].maxPoints), 2 + extra));
    }

    // The most promising untried cells, best first, at most `count`: the best of each tile of `tile` x `tile`
    // cells, and when `apart` is set, none within `tile` cells of a better one.
    std::vector<Seed> seeds(std::size_t level, int tile, bool apart, float minPotential, int count) const {
        const LevelGrid& grid = grids_[level];
        const std::vector<float>& potential = grid.potential();
        const int tw = (grid.width() + tile - 1) / tile, th = (grid.height() + tile - 1) / tile;
        std::vector<Seed> best(std::size_t(tw) * std::size_t(th), Seed{minPotential, -1});
        // One row of tiles per job: each job writes its own tiles only.
        pool_.run(th, [&](int ty, int) {
            Seed* row = &best[std::size_t(ty) * std::size_t(tw)];
            for (int y = ty * tile; y < std::min(grid.height(), (ty + 1) * tile); ++y)
                for (int x = 0; x < grid.width(); ++x) {
                    const int cell = y * grid.width() + x;
                    const float v = potential[std::size_t(cell)];
                    Seed& b = row[x / tile];
                    if (v >= b.potential && !tabu_[level][std::size_t(cell)] && !futile_[level][std::size_t(cell)] &&
                        grid.paintable(x, y) > 0.0f)
                        b = {v, cell};
                }
        });
        const auto better = [](const Seed& a, const Seed& b) {
            return a.potential != b.potential ? a.potential > b.potential : a.cell < b.cell;
        };
        std::vector<Seed> all;
        for (const Seed& b : best)
            if (b.cell >= 0) all.push_back(b);
        if (!apart && static_cast<int>(all.size()) > count) {
            std::nth_element(all.begin(), all.begin() + count, all.end(), better);
            all.resize(static_cast<std::size_t>(count));
        }
        std::sort(all.begin(), all.end(), better);
        if (!apart) return all;
        // Neighbouring tiles' bests may lie side by side: keep the better of such pairs.
        std::vector<int> picked(best.size(), -1);  // per tile, the cell picked there
        std::vector<Seed> out;
        const long long limit = static_cast<long long>(tile) * tile;
        for (const Seed& s : all) {
            if (static_cast<int>(out.size()) >= count) break;
            const int x = s.cell % grid.width(), y = s.cell / grid.width();
            const int bx = x / tile, by = y / tile;
            bool close = false;
            for (int ny = std::max(0, by - 1); ny <= std::min(th - 1, by + 1) && !close; ++ny)
                for (int nx = std::max(0, bx - 1); nx <= std::min(tw - 1, bx + 1) && !close; ++nx) {
                    const int other = picked[std::size_t(ny) * std::size_t(tw) + std::size_t(nx)];
                    if (other < 0) continue;
                    const long long dx = other % grid.width() - x, dy = other / grid.width() - y;
                    close = dx * dx + dy * dy < limit;
                }
            if (close) continue;
            picked[std::size_t(by) * std::size_t(tw) + std::size_t(bx)] = s.cell;
            out.push_back(s);
        }
        return out;
    }

    // Calls visit(cell index) for every grid cell within the mask radius of each stamp of the stroke, stamp
    // after stamp (a cell under several stamps is visited again), until visit returns true; then returns true.
    template <class Visit>
    bool forEachStampCell(std::size_t level, const Candidate& c, Visit&& visit) const {
        const LevelGrid& grid = grids_[level];
        const LevelParameters& p = levels_[level];
        const int r = p.masks->radius();
        bool stopped = false;
        strokes::forEachStamp(c.points.data(), static_cast<int>(c.points.size()), p.size,
                              [&](const strokes::Stamp& s) {
                                  if (stopped) return;
                                  const int cx = grid.cellX(s.x), cy = grid.cellY(s.y);
                                  for (int y = std::max(0, cy - r); y <= std::min(grid.height() - 1, cy + r) && !stopped; ++y)
                                      for (int x = std::max(0, cx - r); x <= std::min(grid.width() - 1, cx + r); ++x)
                                          if (visit(std::size_t(y) * std::size_t(grid.width()) + std::size_t(x))) {
                                              stopped = true;
                                              break;
                                          }
                              });
        return stopped;
    }

    // Whether any cell under the stroke's stamps is set in `mask`.
    bool touchesMarked(std::size_t level, const Candidate& c, const std::vector<std::uint8_t>& mask) const {
        return forEachStampCell(level, c, [&](std::size_t cell) { return mask[cell] != 0; });
    }

    // Sets every cell under the stroke's stamps in `mask` to `value`.
    void markStampCells(std::size_t level, const Candidate& c, std::vector<std::uint8_t>& mask, std::uint8_t value) const {
        forEachStampCell(level, c, [&](std::size_t cell) {
            mask[cell] = value;
            return false;
        });
    }

    // What every round of a level's batches shares.
    struct BatchSetup {
        LevelSetup search;         // the stroke search's view of the level
        int radius = 1;            // of a stroke's reach on the grid, in cells
        int spacing = 1;           // between the seeds of one round, in cells
        float minPotential = 0.0f; // below this a region cannot give a stroke worth having
        int near = 1;              // cells around a worthless seed that are not tried again
    };

    BatchSetup batchSetup(std::size_t level) const {
        const LevelParameters& p = levels_[level];
        BatchSetup b;
        b.search.level = p.level;
        b.search.size = p.size;
        b.search.segment = p.segment;
        b.search.maxPoints = p.maxPoints;
        b.search.masks = p.masks.get();
        b.search.grid = &grids_[level];
        b.search.colors = &job_.colors;
        b.radius = potentialRadius(p);
        // Seeds closer than a typical stroke's reach would mostly grow strokes that overlap.
        b.spacing = std::max(b.radius, static_cast<int>(std::lround(p.segment * 2.0f / float(p.scale)))) + b.radius;
        // A region whose whole error is below the least gain cannot give a stroke worth having.
        b.minPotential = p.minGain / float(p.scale * p.scale);
        b.near = std::max(1, b.radius / 2);
        return b;
    }

    // Paints up to `quota` strokes of `level` in rounds: seeds, candidates grown from them side by side, the
    // best that do not touch one another accepted and committed. Returns how many it painted (fewer when no
    // seed is left worth trying).
    int paintBatch(std::size_t level, int quota, int frame) {
        const BatchSetup setup = batchSetup(level);
        int painted = 0;
        int batch = 0;  // grows while rounds find nothing worth painting
        for (int round = 0; painted < quota; ++round) {
            // At most a frame's budget per round: the best strokes first, the rest measured again after them.
            const int want = std::min(quota - painted, kFrameBudget[level]);
            batch = std::max(batch, std::max(2 * want, kMinBatch));
            // After a round that found nothing, seeds need no spacing: most of them will be worthless too.
            const bool searching = batch > std::max(2 * want, kMinBatch);
            const std::vector<Seed> found =
                searching ? seeds(level, std::max(2, setup.radius), false, setup.minPotential, batch)
                          : seeds(level, setup.spacing, true, setup.minPotential, batch);
            if (found.empty()) break;
            std::vector<Candidate> candidates;
            std::vector<char> grown;
            growCandidates(level, setup, found, frame, round, &candidates, &grown);
            const std::vector<int> accepted = acceptCandidates(level, setup, found, candidates, grown, want);
            if (accepted.empty()) {
                // Every seed tried was worthless and is now tabu: try more of them, or stop when none is left.
                batch = std::min(2 * batch, kMaxBatch);
                continue;
            }
            batch = 0;
            commitStrokes(level, candidates, accepted);
            painted += static_cast<int>(accepted.size());
        }
        return painted;
    }

    // One candidate grown from each seed, side by side, all measured against the same canvas; grown[k] says
    // whether seed k gave one.
    void growCandidates(std::size_t level, const BatchSetup& setup, const std::vector<Seed>& found, int frame,
                        int round, std::vector<Candidate>* candidates, std::vector<char>* grown) {
        const LevelParameters& p = levels_[level];
        const LevelGrid& grid = grids_[level];
        const std::size_t count = found.size();
        const int maxPoints = pointsAllowed(level);
        candidates->assign(count, Candidate{});
        grown->assign(count, 0);
        toolkit::SplitMix rng(std::uint64_t(job_.seed) * 0x100000001B3ull + std::uint64_t(frame) * 977 + level * 131 +
                     std::uint64_t(round));
        std::vector<std::array<float, 2>> jitter(count);
        for (auto& j : jitter) j = {rng.uniformFloat() - 0.5f, rng.uniformFloat() - 0.5f};
        pool_.run(static_cast<int>(count), [&](int k, int worker) {
            const Seed& s = found[std::size_t(k)];
            const float x = (float(s.cell % grid.width()) + 0.5f + jitter[std::size_t(k)][0]) * float(p.scale);
            const float y = (float(s.cell / grid.width()) + 0.5f + jitter[std::size_t(k)][1]) * float(p.scale);
            (*grown)[std::size_t(k)] =
                searches_[std::size_t(worker)].search(setup.search, x, y, maxPoints, &(*candidates)[std::size_t(k)]);
        });
    }

    // The candidates to paint, best gain first: those worth their cost that touch none accepted before them (the
    // rest were measured on a canvas those will change), at most `want`. Seeds of worthless candidates become
    // tabu.
    std::vector<int> acceptCandidates(std::size_t level, const BatchSetup& setup, const std::vector<Seed>& found,
                                      const std::vector<Candidate>& candidates, const std::vector<char>& grown,
                                      int want) {
        const LevelParameters& p = levels_[level];
        std::vector<std::uint8_t>& taken = taken_[level];
        std::vector<int> order(candidates.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return candidates[std::size_t(a)].gain > candidates[std::size_t(b)].gain;
        });
        std::vector<int> accepted;
        for (int k : order) {
            const Candidate& c = candidates[std::size_t(k)];
            if (!grown[std::size_t(k)] || c.gain < p.minGain || c.gain < kMinGainPerCoveredPixel * c.coverage) {
                // Seeds right beside a worthless one would grow much the same stroke.
                markAround(tabu_[level], grids_[level], found[std::size_t(k)].cell, setup.near);
                continue;
            }
            if (touchesMarked(level, c, taken)) continue;
            markStampCells(level, c, taken, 1);
            accepted.push_back(k);
            if (static_cast<int>(accepted.size()) >= want) break;
        }
        for (int k : accepted) markStampCells(level, candidates[std::size_t(k)], taken, 0);
        return accepted;
    }

    // The accepted strokes painted on the simulated canvas and recorded; every level's view brought up to date;
    // where a stroke did much less than it promised, its cells marked futile.
    void commitStrokes(std::size_t level, const std::vector<Candidate>& candidates, const std::vector<int>& accepted) {
        const LevelParameters& p = levels_[level];
        const LevelGrid& grid = grids_[level];
        // Accepted strokes touch disjoint cells, so their stamps land on disjoint pixels: paint them side by
        // side, then bring every level's view up to date one stroke at a time.
        pool_.run(static_cast<int>(accepted.size()), [&](int a, int) {
            const Candidate& c = candidates[std::size_t(accepted[std::size_t(a)])];
            canvas_.paintStroke(c.points, p.size, c.color.drawn);
        });
        std::vector<double> before(accepted.size());
        for (std::size_t a = 0; a < accepted.size(); ++a) {
            const Candidate& c = candidates[std::size_t(accepted[a])];
            before[a] = regionError(grid, c);
            out_[level].push_back({c.color.record, c.points});
            bytes_ += strokes::recordBytes(c.points.size());
        }
        // Every level's view of what changed, one level per job.
        pool_.run(static_cast<int>(grids_.size()), [&](int i, int) {
            for (int k : accepted) refresh(std::size_t(i), level, candidates[std::size_t(k)]);
        });
        for (std::size_t a = 0; a < accepted.size(); ++a) {
            const Candidate& c = candidates[std::size_t(accepted[a])];
            if ((before[a] - regionError(grid, c)) * p.scale * p.scale < kFutileShare * c.gain)
                markStampCells(level, c, futile_[level], 1);
        }
    }

    // Sets the cells within `reach` of `cell`.
    static void markAround(std::vector<std::uint8_t>& mask, const LevelGrid& grid, int cell, int reach) {
        const int cx = cell % grid.width(), cy = cell / grid.width();
        for (int y = std::max(0, cy - reach); y <= std::min(grid.height() - 1, cy + reach); ++y)
            for (int x = std::max(0, cx - reach); x <= std::min(grid.width() - 1, cx + reach); ++x)
                mask[std::size_t(y) * std::size_t(grid.width()) + std::size_t(x)] = 1;
    }

    // The squared error over a candidate's cells as the grid holds it now.
    static double regionError(const LevelGrid& grid, const Candidate& c) {
        double sum = 0.0;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x) {
                const float* t = grid.target(x, y);
                const float* v = grid.canvas(x, y);
                for (int ch = 0; ch < 3; ++ch) sum += double(t[ch] - v[ch]) * double(t[ch] - v[ch]);
            }
        return sum;
    }

    // Brings grid `i` up to date with a stroke of level `level` painted on the canvas: the canvas pixels it may
    // have changed, and seeds there worth trying again.
    void refresh(std::size_t i, std::size_t level, const Candidate& c) {
        const int scale = levels_[level].scale;
        const int x0 = c.x0 * scale, y0 = c.y0 * scale, x1 = c.x1 * scale, y1 = c.y1 * scale;
        LevelGrid& g = grids_[i];
        g.refreshCanvas(canvas_.pixels(), x0, y0, x1, y1);
        const int s = g.scale();
        const int cx0 = std::max(0, x0 / s), cx1 = std::min(g.width(), (x1 + s - 1) / s);
        for (int y = std::max(0, y0 / s); y < std::min(g.height(), (y1 + s - 1) / s); ++y)
            if (cx1 > cx0) std::fill_n(&tabu_[i][std::size_t(y) * std::size_t(g.width()) + std::size_t(cx0)], cx1 - cx0, 0);
    }

    const PaintJob& job_;
    const LevelParameterSet& levels_;
    SimulatedCanvas& canvas_;
    mutable toolkit::WorkerPool pool_;  // runs jobs; holds no state between batches
    std::vector<StrokeSearch> searches_;
    std::vector<LevelGrid> grids_;
    std::vector<std::vector<std::uint8_t>> tabu_;
    std::vector<std::vector<std::uint8_t>> futile_;  // per level: seeds whose strokes did not do what they promised
    std::vector<std::vector<std::uint8_t>> taken_;   // per level: cells of the strokes accepted in this round
    PictureStrokes out_;
    std::size_t bytes_ = 12;  // the three stroke counts
};

}  // namespace

PictureStrokes paintOptimized(const PaintJob& job, const LevelParameterSet& levels, SimulatedCanvas& canvas) {
    return OptimizedPainter(job, levels, canvas).run();
}

}  // namespace paint
