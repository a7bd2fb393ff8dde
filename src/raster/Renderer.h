#pragma once
// The stamp core on every core: a queue of draws and fills that persistent worker threads carry out in
// parallel, each worker on its own horizontal bands of the target.
//
//   raster::Renderer renderer;                       // one worker per CPU this process may run on
//   renderer.fill(canvas, 0x00000000u);
//   renderer.draw(canvas, state, quads.data(), quads.size());   // returns at once; the quads are copied
//   ...
//   renderer.finish();                               // now the pixels are there
//
// Order and determinism: every pixel is drawn by one worker, in the order the draws were queued, with the
// same arithmetic as drawQuads: the result is the same for any thread count and the same as drawQuads gives.
// A draw that samples an image an earlier queued draw writes (or writes one an earlier draw samples) waits
// for all earlier work first; nothing else waits.
//
// Rules for the caller: images are told apart by their pixel pointer (images that share memory otherwise are
// not supported); an image queued for drawing or sampling stays alive and is not touched by the caller until
// finish(). Sampling the image being drawn into gives undefined pixels (as on a GPU). One thread queues; the
// Renderer is not itself thread-safe.
//
// Costs: threads are made once, at construction; queues are preallocated, so queuing allocates nothing. Idle
// workers sleep. A queue that is full makes the caller wait for the workers.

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
    // Rows per band: small enough to spread a picture over every worker, large enough that a stamp seldom
    // straddles two.
    static constexpr int kBandHeight = 16;

    // `threads` 0: one worker per CPU this process may run on.
    explicit Renderer(unsigned threads = 0, Simd simd = bestSimd());
    // Finishes what is queued, then stops the workers.
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()); }
    Simd simd() const { return simd_; }

    // Queues drawing `count` quads (copied) into `target` with `state`.
    void draw(const Target& target, const DrawState& state, const Quad* quads, std::size_t count);
    // The same for triangles.
    void draw(const Target& target, const DrawState& state, const FloatTriangle* triangles, std::size_t count);
    // Queues setting every pixel of the target (or of `clip` within it) to `color`.
    void fill(const Target& target, std::uint32_t color);
    void fill(const Target& target, std::uint32_t color, const Rect& clip);
    // Waits until everything queued is drawn.
    void finish();
    // True when nothing queued is still being drawn.
    bool idle() const;

    // CPUs this process may run on (at least 1).
    static unsigned availableCpus();

private:
    struct Job;
    struct Worker;

    void submit(const Job& job, const void* primitives, std::size_t bytes);
    template <class Primitive>
    void queue(const Target& target, const DrawState& state, const Primitive* primitives, std::size_t count);
    void markHazards(Job& job);
    std::uint64_t slowestDone() const;
    void waitForDone(std::uint64_t jobs);
    void work(unsigned index);

    Simd simd_;
    std::vector<Job> jobs_;
    std::unique_ptr<unsigned char[]> ring_;  // queued quads and triangles
    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<std::uint64_t> published_{0};
    std::uint64_t ringHead_ = 0;  // bytes ever written (positions in the ring are modulo its size)

    // Images written and images sampled since the last draw that waited for everything.
    static constexpr int kTracked = 8;
    const void* written_[kTracked] = {};
    const void* sampled_[kTracked] = {};
    int writtenCount_ = 0, sampledCount_ = 0;
};

}  // namespace raster
