#include "strokes/MemoryReader.h"

#include <cstring>

#include "display/Assertion.h"

namespace strokes {

MemoryReader::MemoryReader(const void* data, std::int32_t size)
    : data_(static_cast<const std::uint8_t*>(data)), size_(size < 0 ? 0 : size) {
    setRemaining(data_ ? size_ : 0);
}

void MemoryReader::close() {
    data_ = nullptr;
    setRemaining(0);
}

void MemoryReader::read(void* destination, std::size_t elementSize, std::size_t elementCount) {
    std::size_t n = 0;
    const bool overflow = __builtin_mul_overflow(elementSize, elementCount, &n);
    if (!data_) TESSARY_REPORT("");
    const std::size_t left = static_cast<std::size_t>(size_ - position_);
    if (overflow || n >= left) TESSARY_REPORT("");
    if (overflow) return;  // no destination can hold that many bytes; deliver nothing

    const std::size_t available = data_ ? (n < left ? n : left) : 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    if (available > 0) std::memcpy(out, data_ + position_, available);
    if (available < n) std::memset(out + available, 0, n - available);

    // The position stops at the end of the block: what lies beyond was never there.
    position_ += static_cast<std::int32_t>(n < left ? n : left);
    setRemaining(data_ ? size_ - position_ : 0);
}

}  // namespace strokes
