// Parses arbitrary bytes as a stroke block into three level pools, as playback does. Nothing may be read outside
// the bytes given (the reader sees exactly them, so the sanitizers catch any overrun), no count in the data may
// make parsing loop or allocate without bound, and reports must not stop it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Reporter.h"
#include "strokes/MemoryReader.h"
#include "strokes/StrokePool.h"

namespace {

class SilentReporter final : public platform::Reporter {
public:
    void show(const std::string&, const std::string&) override {}
};

struct Pools {
    // Small pools keep each run quick and make the "No strokes left." path common.
    strokes::StrokePool levels[3] = {strokes::StrokePool(16), strokes::StrokePool(16), strokes::StrokePool(16)};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SilentReporter silent;
    static Pools pools;
    platform::setReporter(&silent);
    if (size > 0x7FFFFFFF) return 0;

    strokes::MemoryReader reader(data, static_cast<std::int32_t>(size));
    for (strokes::StrokePool& pool : pools.levels) {
        pool.clear();
        pool.readStrokeSet(reader);
    }
    // Every stroke must hold only points that came from the bytes: no more points than the input could carry.
    std::size_t points = 0;
    for (strokes::StrokePool& pool : pools.levels)
        for (int i = 0; i < pool.size(); ++i) points += static_cast<std::size_t>(pool.stroke(i).points.count());
    if (points * 8 > size) __builtin_trap();
    reader.close();
    return 0;
}
