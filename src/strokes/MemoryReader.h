#pragma once
// Reads from a block of memory it does not own (the 1 MiB stroke block, or a test's bytes). The data in the block
// may end before the block does (a stroke file shorter than the block it was read into): what lies after it is
// left over from earlier files and is never delivered.
//
// How it fails: a read after `close` reports (empty message) and delivers zeros; a read that reaches the end
// of the block reports (empty message) — also one that ends exactly at the last byte, a quirk the stroke
// block's size makes harmless — and so does one that goes past the end of the data ("The data ends before
// ..."); both deliver the bytes of data that exist followed by zeros. Nothing outside the block is ever read.

#include <cstdint>

#include "strokes/Reader.h"

namespace strokes {

class MemoryReader final : public Reader {
public:
    // `size` below 0 counts as 0.
    MemoryReader(const void* data, std::int32_t size);

    // The data ends `end` bytes into the block (0 to the block's size; by default it fills the block): reads
    // deliver zeros past it and `remaining` counts to it.
    void endDataAt(std::int32_t end);
    // Forgets the block; later reads report and deliver zeros.
    void close() override;
    void read(void* destination, std::size_t elementSize, std::size_t elementCount) override;

    std::int32_t position() const { return position_; }
    std::int32_t size() const { return size_; }

private:
    const std::uint8_t* data_;
    std::int32_t size_;
    std::int32_t dataEnd_;
    std::int32_t position_ = 0;
};

}  // namespace strokes
