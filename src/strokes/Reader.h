#pragma once
// A byte source: the one way asset data is read (stroke files, the stroke block, the font file).
//
// `read` copies elementSize * elementCount bytes and advances; it returns nothing. A reader that cannot deliver
// everything reports it (each implementation says how) and the caller goes on with what it got.
// `remaining` is how many bytes the source can still deliver, so that a parser can refuse a count in the data
// that the source cannot possibly satisfy instead of looping or allocating on it.
//
// Readers are always used as local objects of their concrete type, never deleted through a Reader*: the
// destructor is protected and not virtual.

#include <cstddef>
#include <cstdint>

namespace strokes {

class Reader {
public:
    virtual void close() = 0;
    virtual void read(void* destination, std::size_t elementSize, std::size_t elementCount) = 0;

    std::int64_t remaining() const { return remaining_; }

protected:
    Reader() = default;
    ~Reader() = default;
    Reader(const Reader&) = default;
    Reader& operator=(const Reader&) = default;

    void setRemaining(std::int64_t bytes) { remaining_ = bytes < 0 ? 0 : bytes; }

private:
    std::int64_t remaining_ = 0;
};

}  // namespace strokes
