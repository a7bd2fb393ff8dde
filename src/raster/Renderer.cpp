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
// Rounds over the bands with nothing to draw before a thread sleeps (about 0.4 ms on 16 bands here). A thread
// that sleeps costs the queuing thread a wake-up, a system call, at its next hand-over: the thread queuing
// small stamps hands over every few tens of microseconds, with longer gaps while it draws itself, and workers
// that slept through those gaps (at 200 rounds, 75 us) left 21.6-pixel stamps 15 % slower on 8 threads.
constexpr int kIdleRounds = 1000;
constexpr int kMinBandRows = 16;
// Queued jobs are handed to the workers once this many are waiting or their primitives reach this size: every
// hand-over writes lines that all the threads read, which costs as much as queuing a small job.
constexpr std::uint64_t kPublishJobs = 16;
constexpr std::size_t kPublishBytes = 16 << 10;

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
    enum class Kind : std::uint8_t { Quads, Triangles, Fill, Copy } kind = Kind::Quads;
    bool barrier = false;  // wait for every earlier job first
    Target target;
    DrawState state;  // a copy's source is its texture
    std::uint64_t firstByte = 0;  // of the primitives in the ring
    std::size_t count = 0;
    std::uint32_t color = 0;
    Rect clip;  // a fill's; a copy's source placed on the target
    int bandRows = 1;  // band b is the target's rows [b * bandRows, (b + 1) * bandRows)
};

// One band's progress. Its owner, while it holds `busy`, alone draws its rows and moves `next` on.
struct alignas(64) Renderer::Band {
    std::atomic<std::uint64_t> next{0};  // jobs done in this band, in order
    std::atomic<bool> busy{false};
    // Pixels drawn here so far, by the kind of work (see PixelCounts): written by the band's owner alone.
    std::atomic<std::uint64_t> blended{0}, unblended{0}, filled{0};
};

unsigned Renderer::availableCpus() {
    // Linux tells which processors this process may run on (fewer than the machine has under a CPU limit);
    // elsewhere (WebAssembly) the thread library's count is all there is.
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

Renderer::Renderer(unsigned threads, Simd simd)
    : simd_(simdAvailable(simd) ? simd : Simd::Portable), jobs_(kJobs), ring_(new unsigned char[kRingBytes]) {
    const unsigned count = std::clamp(threads == 0 ? availableCpus() : threads, 1u, 256u);
    threads_ = count;
    // One thread needs one band; more keep every thread busy.
    bandCount_ = count == 1 ? 1 : std::min(kMaxBands, static_cast<int>(count) * kBandsPerWorker);
    bands_.reset(new Band[static_cast<std::size_t>(bandCount_)]);
    // The calling thread is one of the drawing threads: it draws while it waits.
    workers_.reserve(count - 1);
    for (unsigned i = 1; i < count; ++i) workers_.emplace_back([this, i, count] { work(i, count); });
}

Renderer::~Renderer() {
    finish();
    stopping_.store(true, std::memory_order_release);
    changed();
    for (auto& w : workers_) w.join();
}

void Renderer::changed() {
    changes_.fetch_add(1, std::memory_order_acq_rel);
    changes_.notify_all();
}

std::uint64_t Renderer::slowestDone() const {
    std::uint64_t least = kStop;
    for (int b = 0; b < bandCount_; ++b) least = std::min(least, bands_[b].next.load(std::memory_order_acquire));
    return least;
}

void Renderer::publish() {
    if (published_.load(std::memory_order_relaxed) == queued_) return;
    published_.store(queued_, std::memory_order_release);
    unpublishedBytes_ = 0;
    changed();
}

void Renderer::waitForDone(std::uint64_t jobs) {
    publish();
    // Drawing meanwhile, as the first thread (its search starts at the first band).
    drawUntil(0, [this, jobs] { return slowestDone() >= jobs; });
}

void Renderer::ensureDone(std::uint64_t jobs) {
    // The bands' progress is looked at only when what was last seen of it does not tell (it is in lines that the
    // drawing threads write: each look costs).
    if (doneSeen_ >= jobs) return;
    doneSeen_ = slowestDone();
    if (doneSeen_ >= jobs) return;
    waitForDone(jobs);
    doneSeen_ = jobs;
}

void Renderer::finish() { waitForDone(queued_); }

bool Renderer::idle() const { return slowestDone() == queued_; }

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

void Renderer::copy(const Target& target, const Target& source, int x, int y) {
    if (!target.pixels || target.width <= 0 || target.height <= 0 || !source.pixels || source.width <= 0 ||
        source.height <= 0)
        return;
    Job job;
    job.kind = Job::Kind::Copy;
    job.target = target;
    job.state.texture = Texture{source.pixels, source.width, source.height, source.stride};
    job.clip = Rect{x, y, x + source.width, y + source.height};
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
    const std::uint64_t index = queued_;
    // A free job slot: the job that used it last is done everywhere.
    if (index >= kJobs) ensureDone(index - kJobs + 1);

    Job job = prototype;
    // Bands no lower than kMinBandRows: a small target (the canvas) on many threads uses fewer of them, so that
    // fewer of its stamps straddle two bands and are set up in both.
    job.bandRows = std::max((job.target.height + bandCount_ - 1) / bandCount_, kMinBandRows);
    if (bytes > 0) {
        std::uint64_t position = ringHead_ % kRingBytes;
        if (position + bytes > kRingBytes) {  // not at the ring's end: start again at its beginning
            ringHead_ += kRingBytes - position;
            position = 0;
        }
        // Room: the primitives of the oldest unfinished job onwards are still being read (of the oldest job not
        // seen done, which may be older).
        for (;;) {
            const std::uint64_t inUse = doneSeen_ < index ? jobs_[doneSeen_ % kJobs].firstByte : ringHead_;
            if (ringHead_ + bytes - inUse <= kRingBytes) break;
            ensureDone(doneSeen_ + 1);
        }
        std::memcpy(&ring_[position], primitives, bytes);
    }
    job.firstByte = ringHead_;
    ringHead_ += (bytes + 15) & ~std::uint64_t{15};  // 16-byte aligned primitives
    markHazards(job);
    jobs_[index % kJobs] = job;
    queued_ = index + 1;
    unpublishedBytes_ += bytes;
    if (queued_ - published_.load(std::memory_order_relaxed) >= kPublishJobs || unpublishedBytes_ >= kPublishBytes)
        publish();
}

// Whether `band` has a job to do that nothing holds back (its worker aside): queued, and not a barrier that
// another band has yet to reach.
bool Renderer::runnable(int band, std::uint64_t published) const {
    const std::uint64_t next = bands_[band].next.load(std::memory_order_acquire);
    if (next >= published) return false;
    // The slot stays this job's until every band is past it, this one included.
    return !jobs_[next % kJobs].barrier || slowestDone() >= next;
}

void Renderer::drawBand(const Job& job, Band& counts, int band) {
    using namespace detail;
    const bool clipped = job.kind == Job::Kind::Fill || job.kind == Job::Kind::Copy;
    Rect clip = clipToTarget(job.target, clipped ? job.clip : Rect{0, 0, job.target.width, job.target.height});
    clip.y0 = std::max(clip.y0, band * job.bandRows);
    clip.y1 = std::min(clip.y1, (band + 1) * job.bandRows);
    if (clip.y0 >= clip.y1) return;
    const unsigned char* primitives = &ring_[job.firstByte % kRingBytes];
    const auto add = [](std::atomic<std::uint64_t>& count, std::uint64_t pixels) {
        count.store(count.load(std::memory_order_relaxed) + pixels, std::memory_order_relaxed);
    };
    switch (job.kind) {
        case Job::Kind::Fill: add(counts.filled, fillRows(job.target, job.color, clip)); break;
        case Job::Kind::Copy:
            add(counts.unblended, copyRows(job.target, job.state.texture, job.clip.x0, job.clip.y0, clip));
            break;
        case Job::Kind::Quads:
            add(job.state.blend ? counts.blended : counts.unblended,
                drawRows(job.target, job.state, reinterpret_cast<const Quad*>(primitives), job.count, clip, simd_));
            break;
        case Job::Kind::Triangles:
            add(job.state.blend ? counts.blended : counts.unblended,
                drawRows(job.target, job.state, reinterpret_cast<const FloatTriangle*>(primitives), job.count,
                         clip, simd_));
            break;
    }
}

Renderer::PixelCounts Renderer::pixelCounts() const {
    PixelCounts counts;
    for (int b = 0; b < bandCount_; ++b) {
        counts.blended += bands_[b].blended.load(std::memory_order_relaxed);
        counts.unblended += bands_[b].unblended.load(std::memory_order_relaxed);
        counts.filled += bands_[b].filled.load(std::memory_order_relaxed);
    }
    return counts;
}

// Takes `band` if it is free and has work, and goes through its jobs until there are no more or one waits for
// other bands. True when it did some.
bool Renderer::runBand(int band) {
    Band& b = bands_[band];
    std::uint64_t published = published_.load(std::memory_order_acquire);
    if (!runnable(band, published) || b.busy.load(std::memory_order_relaxed) ||
        b.busy.exchange(true, std::memory_order_acquire))
        return false;
    bool worked = false;
    for (;;) {
        published = published_.load(std::memory_order_acquire);
        if (!runnable(band, published)) break;
        const std::uint64_t next = b.next.load(std::memory_order_relaxed);
        drawBand(jobs_[next % kJobs], b, band);
        b.next.store(next + 1, std::memory_order_release);
        worked = true;
    }
    b.busy.store(false, std::memory_order_release);
    // Others may wait for this band's progress (a barrier, the caller) or for the band itself.
    if (worked) changed();
    return worked;
}

template <class Finished>
void Renderer::drawUntil(int home, Finished finished) {
    // Before it sleeps, a thread notes the count of changes and looks for work once more: what changed before the
    // note, it sees; what changed after, wakes it. Threads that spin do not read the count, which the queuing
    // thread bumps at every hand-over: its cache keeps that line.
    int idle = 0;
    std::uint64_t seen = 0;
    for (;;) {
        const bool sleepy = idle == kIdleRounds;
        if (sleepy) seen = changes_.load(std::memory_order_acquire);
        if (finished()) return;
        bool worked = false;
        for (int i = 0; i < bandCount_; ++i) worked |= runBand((home + i) % bandCount_);
        if (worked) {
            idle = 0;
        } else if (sleepy) {
            changes_.wait(seen, std::memory_order_acquire);
        } else {
            ++idle;
            relax();
        }
    }
}

void Renderer::work(unsigned index, unsigned workers) {
    // Each worker starts its search at its own bands, so that it mostly draws the same rows frame after frame
    // (they stay in its cache), and looks further only when those have nothing to do.
    const int home = static_cast<int>(index * static_cast<unsigned>(bandCount_) / workers);
    drawUntil(home, [this] { return stopping_.load(std::memory_order_acquire); });
}

}  // namespace raster
