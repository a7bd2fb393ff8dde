/*
 * Folds bytes one by one into a running 64-bit state; the text, number and file forms all end in
 * the same byte loop. Order matters, so callers must add the same things in the same sequence to
 * get the same hash.
 */
#include "ContentHash.h"

#include <cstdio>
#include <fstream>

namespace assets {

ContentHash& ContentHash::add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // FNV-1a means xor first, then multiply; swapping the two would change every hash.
        state_ ^= bytes[i];
        state_ *= 0x100000001b3ull;
    }
    return *this;
}

ContentHash& ContentHash::add(std::string_view text) {
    add(static_cast<std::int64_t>(text.size()));
    return add(text.data(), text.size());
}

// Hashes the value's bytes as they lie in memory, so the result depends on the machine's byte
// order.
ContentHash& ContentHash::add(std::int64_t value) { return add(&value, sizeof value); }

ContentHash& ContentHash::add(double value) { return add(&value, sizeof value); }

bool ContentHash::addFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // The marker makes a missing file hash differently from an empty one, which adds nothing.
        add(std::string_view("<unreadable>"));
        return false;
    }
    // The last, partial block makes `read` fail but still leaves a count above zero, so the loop
    // below takes it in too.
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) add(buffer, static_cast<std::size_t>(in.gcount()));
    return true;
}

std::string ContentHash::hex() const {
    // Sixteen digits, zero-padded, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state_));
    return text;
}

}  // namespace assets
