#pragma once
// Counts operator new calls while counting is on, so a benchmark can show that a hot path allocates nothing.
// Include it in exactly one source of a benchmark program: it replaces the global operator new and delete.
// A filter, when set, decides for each allocation whether it counts (the whole-run benchmark counts only its
// own code's, not the GL driver's).

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocation_counter {

inline std::atomic<bool> counting{false};
inline std::atomic<std::uint64_t> count{0};
inline bool (*filter)() = nullptr;
inline thread_local bool inFilter = false;

}  // namespace allocation_counter

void* operator new(std::size_t size) {
    namespace ac = allocation_counter;
    if (ac::counting.load(std::memory_order_relaxed) && !ac::inFilter) {
        ac::inFilter = true;  // the filter may allocate; those do not count
        if (!ac::filter || ac::filter()) ac::count.fetch_add(1, std::memory_order_relaxed);
        ac::inFilter = false;
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Kept out of line: inlined into a caller, the free() would face a pointer the compiler believes came from the
// built-in operator new, and it warns of a mismatch that the replacement above rules out.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
