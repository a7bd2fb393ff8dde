/*
 * Serves reads from a borrowed memory block, copying up to the data end, filling the rest of a
 * request with zeros and stopping the position at the block's end.
 */
#include "strokes/MemoryReader.h"

#include <cstring>
#include <string>

#include "display/Assertion.h"

namespace strokes {

MemoryReader::MemoryReader(const void* data, std::int32_t size)
    : data_(static_cast<const std::uint8_t*>(data)), size_(size < 0 ? 0 : size), dataEnd_(size_) {
    setRemaining(data_ ? size_ : 0);
}

void MemoryReader::endDataAt(std::int32_t end) {
    // Clamped to 0..size_, so the copy in read cannot run past the block.
    dataEnd_ = end < 0 ? 0 : end > size_ ? size_ : end;
    setRemaining(data_ ? dataEnd_ - position_ : 0);
}

// The block is not freed; later reads report and deliver zeros.
void MemoryReader::close() {
    data_ = nullptr;
    setRemaining(0);
}

void MemoryReader::read(void* destination, std::size_t elementSize, std::size_t elementCount) {
    std::size_t n = 0;
    const bool overflow = __builtin_mul_overflow(elementSize, elementCount, &n);
    if (!data_) TESSARY_REPORT("");
    const std::size_t left = static_cast<std::size_t>(size_ - position_);
    const std::size_t dataLeft = position_ < dataEnd_ ? static_cast<std::size_t>(dataEnd_ - position_) : 0;
    // A read that exactly reaches the block's end reports too, though its bytes are still
    // delivered.
    if (overflow || n >= left) {
        TESSARY_REPORT("");
    } else if (data_ && n > dataLeft) {
        TESSARY_REPORT(("The data ends " + std::to_string(dataLeft) + " bytes into a read of " + std::to_string(n) +
                        ".").c_str());
    }
    if (overflow) return;  // no destination can hold that many bytes; deliver nothing

    // With size 100, data end 60 and position 50, a read of 20 copies 10 bytes, zeroes 10 and
    // leaves the position at 70.
    const std::size_t available = data_ ? (n < dataLeft ? n : dataLeft) : 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    if (available > 0) std::memcpy(out, data_ + position_, available);
    if (available < n) std::memset(out + available, 0, n - available);

    // The position stops at the end of the block: what lies beyond was never there.
    position_ += static_cast<std::int32_t>(n < left ? n : left);
    setRemaining(data_ ? dataEnd_ - position_ : 0);
}

}  // namespace strokes
