#include "raster/Renderer.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "raster/Shading.h"

namespace raster {

namespace {

constexpr std::uint64_t kJobs = 1024;             // queued jobs at most
constexpr std::uint64_t kRingBytes = 3u << 20;    // queued quads and triangles at most (about 39,000 quads)
constexpr std::size_t kChunkBytes = kRingBytes / 8;  // a long draw is queued in pieces, so workers start early
constexpr std::uint64_t kStop = ~std::uint64_t{0};
constexpr int kSpins = 2000;                 // ~50 us of polling before a worker sleeps

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

bool contains(const void* const* set, int count, const void* p) {
    for (int i = 0; i < count; ++i)
        if (set[i] == p) return true;
    return false;
}

}  // namespace

struct Renderer::Job {
    enum class Kind : std::uint8_t { Quads, Triangles, Fill } kind = Kind::Quads;
    bool barrier = false;  // wait for every earlier job first
    Target target;
    DrawState state;
    std::uint64_t firstByte = 0;  // of the primitives in the ring
    std::size_t count = 0;
    std::uint32_t color = 0;
    Rect clip;
};

struct alignas(64) Renderer::Worker {
    std::atomic<std::uint64_t> done{0};  // jobs finished, in order
    std::thread thread;
};

unsigned Renderer::availableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

Renderer::Renderer(unsigned threads, Simd simd)
    : simd_(simdAvailable(simd) ? simd : Simd::Portable), jobs_(kJobs), ring_(new unsigned char[kRingBytes]) {
    const unsigned count = std::clamp(threads == 0 ? availableCpus() : threads, 1u, 256u);
    workers_.reserve(count);
    for (unsigned i = 0; i < count; ++i) workers_.push_back(std::make_unique<Worker>());
    for (unsigned i = 0; i < count; ++i) workers_[i]->thread = std::thread([this, i] { work(i); });
}

Renderer::~Renderer() {
    finish();
    published_.store(kStop, std::memory_order_release);
    published_.notify_all();
    for (auto& w : workers_) w->thread.join();
}

std::uint64_t Renderer::slowestDone() const {
    std::uint64_t least = kStop;
    for (const auto& w : workers_) least = std::min(least, w->done.load(std::memory_order_acquire));
    return least;
}

void Renderer::waitForDone(std::uint64_t jobs) {
    for (auto& w : workers_) {
        std::uint64_t d = w->done.load(std::memory_order_acquire);
        for (int spin = 0; d < jobs && spin < kSpins; ++spin) {
            relax();
            d = w->done.load(std::memory_order_acquire);
        }
        while (d < jobs) {
            w->done.wait(d, std::memory_order_acquire);
            d = w->done.load(std::memory_order_acquire);
        }
    }
}

void Renderer::finish() { waitForDone(published_.load(std::memory_order_relaxed)); }

bool Renderer::idle() const { return slowestDone() == published_.load(std::memory_order_relaxed); }

template <class Primitive>
void Renderer::queue(const Target& target, const DrawState& state, const Primitive* primitives, std::size_t count) {
    if (!target.pixels || target.width <= 0 || target.height <= 0 || !primitives) return;
    constexpr std::size_t chunk = kChunkBytes / sizeof(Primitive);
    for (std::size_t first = 0; first < count; first += chunk) {
        Job job;
        job.kind = std::is_same_v<Primitive, Quad> ? Job::Kind::Quads : Job::Kind::Triangles;
        job.target = target;
        job.state = state;
        job.count = std::min(chunk, count - first);
        submit(job, primitives + first, job.count * sizeof(Primitive));
    }
}

void Renderer::draw(const Target& target, const DrawState& state, const Quad* quads, std::size_t count) {
    queue(target, state, quads, count);
}

void Renderer::draw(const Target& target, const DrawState& state, const FloatTriangle* triangles, std::size_t count) {
    queue(target, state, triangles, count);
}

void Renderer::fill(const Target& target, std::uint32_t color) {
    fill(target, color, Rect{0, 0, target.width, target.height});
}

void Renderer::fill(const Target& target, std::uint32_t color, const Rect& clip) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    Job job;
    job.kind = Job::Kind::Fill;
    job.target = target;
    job.color = color;
    job.clip = clip;
    submit(job, nullptr, 0);
}

void Renderer::markHazards(Job& job) {
    const void* writes = job.target.pixels;
    const void* reads = job.kind == Job::Kind::Fill ? nullptr : job.state.texture.pixels;
    job.barrier = (reads && contains(written_, writtenCount_, reads)) || contains(sampled_, sampledCount_, writes) ||
                  (!contains(written_, writtenCount_, writes) && writtenCount_ == kTracked) ||
                  (reads && !contains(sampled_, sampledCount_, reads) && sampledCount_ == kTracked);
    if (job.barrier) writtenCount_ = sampledCount_ = 0;
    if (!contains(written_, writtenCount_, writes)) written_[writtenCount_++] = writes;
    if (reads && !contains(sampled_, sampledCount_, reads)) sampled_[sampledCount_++] = reads;
}

void Renderer::submit(const Job& prototype, const void* primitives, std::size_t bytes) {
    const std::uint64_t index = published_.load(std::memory_order_relaxed);
    // A free job slot: the job that used it last is done everywhere.
    if (index >= kJobs && slowestDone() <= index - kJobs) waitForDone(index - kJobs + 1);

    Job job = prototype;
    if (bytes > 0) {
        std::uint64_t position = ringHead_ % kRingBytes;
        if (position + bytes > kRingBytes) {  // not at the ring's end: start again at its beginning
            ringHead_ += kRingBytes - position;
            position = 0;
        }
        // Room: the primitives of the oldest unfinished job onwards are still being read.
        for (;;) {
            const std::uint64_t done = slowestDone();
            const std::uint64_t inUse = done < index ? jobs_[done % kJobs].firstByte : ringHead_;
            if (ringHead_ + bytes - inUse <= kRingBytes) break;
            waitForDone(done + 1);
        }
        std::memcpy(&ring_[position], primitives, bytes);
    }
    job.firstByte = ringHead_;
    ringHead_ += (bytes + 15) & ~std::uint64_t{15};  // 16-byte aligned primitives
    markHazards(job);
    jobs_[index % kJobs] = job;
    published_.store(index + 1, std::memory_order_release);
    published_.notify_all();
}

void Renderer::work(unsigned index) {
    Worker& self = *workers_[index];
    detail::RowSet rows;
    rows.bandHeight = kBandHeight;
    rows.bandPeriod = static_cast<int>(workers_.size());
    rows.band = static_cast<int>(index);
    for (std::uint64_t next = 0;; ++next) {
        std::uint64_t available = published_.load(std::memory_order_acquire);
        for (int spin = 0; available == next && spin < kSpins; ++spin) {
            relax();
            available = published_.load(std::memory_order_acquire);
        }
        while (available == next) {
            published_.wait(next, std::memory_order_acquire);
            available = published_.load(std::memory_order_acquire);
        }
        if (available == kStop) return;

        const Job& job = jobs_[next % kJobs];
        if (job.barrier) {
            for (auto& other : workers_) {
                std::uint64_t d = other->done.load(std::memory_order_acquire);
                while (d < next) {
                    other->done.wait(d, std::memory_order_acquire);
                    d = other->done.load(std::memory_order_acquire);
                }
            }
        }
        const unsigned char* primitives = &ring_[job.firstByte % kRingBytes];
        if (job.kind == Job::Kind::Fill) {
            rows.clip = detail::clipToTarget(job.target, job.clip);
            detail::fillRows(job.target, job.color, rows);
        } else {
            rows.clip = detail::clipToTarget(job.target, Rect{0, 0, job.target.width, job.target.height});
            if (job.kind == Job::Kind::Quads)
                detail::drawRows(job.target, job.state, reinterpret_cast<const Quad*>(primitives), job.count, rows, simd_);
            else
                detail::drawRows(job.target, job.state, reinterpret_cast<const FloatTriangle*>(primitives), job.count,
                                 rows, simd_);
        }
        self.done.store(next + 1, std::memory_order_release);
        self.done.notify_all();
    }
}

}  // namespace raster
