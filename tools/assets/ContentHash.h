#pragma once
// A 64-bit FNV-1a hash built up from the inputs of one output (recipe version, parameters, source files), so the
// builder can tell whether an output is stale. Not cryptographic; it only has to change when an input changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

class ContentHash {
public:
    ContentHash& add(const void* data, std::size_t size);
    ContentHash& add(std::string_view text);  // the length goes in first, so "ab"+"c" differs from "a"+"bc"
    ContentHash& add(std::int64_t value);
    ContentHash& add(double value);
    // The bytes of a file; false (and the hash unchanged but for a marker) when it cannot be read.
    bool addFile(const std::string& path);
    std::uint64_t value() const { return state_; }
    std::string hex() const;

private:
    std::uint64_t state_ = 0xcbf29ce484222325ull;
};

}  // namespace assets
