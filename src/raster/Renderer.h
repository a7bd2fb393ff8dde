#pragma once
// The stamp core on every core: a queue of draws and fills that persistent worker threads carry out in
// parallel, the target cut into horizontal bands that any idle worker takes up. The calling thread is one of
// the drawing threads: while it waits (finish, a full queue) it draws too, so that making the next draws and
// drawing never ask for more threads than there are CPUs.
//
//   raster::Renderer renderer;                       // one thread per CPU this process may run on
//   renderer.fill(canvas, 0x00000000u);
//   renderer.draw(canvas, state, quads.data(), quads.size());   // returns at once; the quads are copied
//   ...
//   renderer.finish();                               // now the pixels are there
//
// Order and determinism: each band goes through the queued draws in order, and every pixel is drawn with the
// same arithmetic as drawQuads: the result is the same for any thread count and the same as drawQuads gives.
// A worker that has taken a band keeps it while it has draws to do there; bands with work and no worker are
// taken up by whichever worker is free, so a worker that the system holds up (a busy or oversubscribed
// machine) delays only the band it holds. A draw that samples an image an earlier queued draw writes (or
// writes one an earlier draw samples) waits until every band has done all earlier work; nothing else waits.
//
// Rules for the caller: images are told apart by their pixel pointer (images that share memory otherwise are
// not supported); an image queued for drawing or sampling stays alive and is not touched by the caller until
// finish(). Sampling the image being drawn into gives undefined pixels (as on a GPU). One thread queues; the
// Renderer is not itself thread-safe.
//
// Costs: threads are made once, at construction; queues are preallocated, so queuing allocates nothing. Small
// draws are handed to the workers a few at a time (finish() hands over the rest). Idle workers sleep. A queue
// that is full makes the caller wait (drawing meanwhile). Every band looks at every quad of a draw (a
// comparison for those outside it).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "raster/Raster.h"

namespace raster {

class Renderer {
public:
    // Bands per worker: enough that free workers can take over the bands of one held up, few enough that a
    // stamp seldom straddles two (bands are 16 rows at least: a 512 x 256 canvas on 8 workers is 16 bands).
    static constexpr int kBandsPerWorker = 4;
    static constexpr int kMaxBands = 64;

    // `threads`: how many threads draw, the calling thread included (it draws while it waits for the others,
    // in finish() and when the queue is full); 0: one per CPU this process may run on.
    explicit Renderer(unsigned threads = 0, Simd simd = bestSimd());
    // Finishes what is queued, then stops the workers.
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    unsigned threads() const { return threads_; }
    Simd simd() const { return simd_; }

    // Queues drawing `count` quads (copied) into `target` with `state`.
    void draw(const Target& target, const DrawState& state, const Quad* quads, std::size_t count);
    // The same for triangles.
    void draw(const Target& target, const DrawState& state, const FloatTriangle* triangles, std::size_t count);
    // Queues setting every pixel of the target (or of `clip` within it) to `color`.
    void fill(const Target& target, std::uint32_t color);
    void fill(const Target& target, std::uint32_t color, const Rect& clip);
    // Queues copying `source` into `target` with its top-left pixel at (x, y), as raster::copy does; like a draw
    // that samples it, the copy waits for earlier work on `source`.
    void copy(const Target& target, const Target& source, int x, int y);
    // Waits until everything queued is drawn.
    void finish();
    // True when nothing queued is still being drawn.
    bool idle() const;

    // CPUs this process may run on (at least 1).
    static unsigned availableCpus();

    // Pixels drawn since construction (a pixel drawn twice counts twice), for benchmarks to put the time a
    // frame takes per pixel: covered by draws with blending on, by draws with it off (and copies), and set by
    // fills. Exact once finish() has returned; counting costs an addition per row drawn.
    struct PixelCounts {
        std::uint64_t blended = 0, unblended = 0, filled = 0;
        std::uint64_t all() const { return blended + unblended + filled; }
    };
    PixelCounts pixelCounts() const;

private:
    struct Job;
    struct Band;

    void submit(const Job& job, const void* primitives, std::size_t bytes);
    // Hands the jobs queued so far to the workers.
    void publish();
    template <class Primitive>
    void queue(const Target& target, const DrawState& state, const Primitive* primitives, std::size_t count);
    void markHazards(Job& job);
    std::uint64_t slowestDone() const;
    void waitForDone(std::uint64_t jobs);
    // The queuing thread's wait for the first `jobs` jobs, through doneSeen_: it waits only if they are not done.
    void ensureDone(std::uint64_t jobs);
    void changed();
    bool runnable(int band, std::uint64_t published) const;
    bool runBand(int band);
    void drawBand(const Job& job, Band& counts, int band);
    // Draws in whichever bands have work, searching from `home`, until `finished()`; sleeps when there has been
    // nothing to draw for a while. The workers' loop, and the caller's while it waits.
    template <class Finished>
    void drawUntil(int home, Finished finished);
    void work(unsigned index, unsigned workers);

    Simd simd_;
    std::vector<Job> jobs_;
    std::unique_ptr<unsigned char[]> ring_;  // queued quads and triangles
    unsigned threads_ = 1;
    std::vector<std::thread> workers_;  // threads_ - 1 of them
    int bandCount_ = 1;
    std::unique_ptr<Band[]> bands_;
    std::uint64_t queued_ = 0;                 // jobs ever queued
    std::size_t unpublishedBytes_ = 0;         // their primitives' size, of those not yet handed over
    std::atomic<std::uint64_t> published_{0};  // jobs handed to the workers
    std::atomic<bool> stopping_{false};
    // Bumped whenever work may have become possible (jobs handed over, a band let go): idle workers and a
    // waiting caller sleep on it.
    std::atomic<std::uint64_t> changes_{0};
    std::uint64_t ringHead_ = 0;  // bytes ever written (positions in the ring are modulo its size)
    std::uint64_t doneSeen_ = 0;  // jobs done in every band, as last looked at (a lower bound)

    // Images written and images sampled since the last draw that waited for everything.
    static constexpr int kTracked = 8;
    const void* written_[kTracked] = {};
    const void* sampled_[kTracked] = {};
    int writtenCount_ = 0, sampledCount_ = 0;
};

}  // namespace raster
