#pragma once
// A small map from handle numbers to records, kept as a sorted array. Handles are handed out in rising order,
// so an insert appends; the array only grows while the number of live handles reaches a new high, so taking
// and giving back a handle every frame (back buffer, canvas surfaces) allocates nothing once warm.
// The interface is the part of std::map the device uses: find, end, size, operator[], emplace, erase.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace gfx {

template <class V>
class HandleTable {
public:
    using Entry = std::pair<std::uint32_t, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }

    iterator find(std::uint32_t handle) {
        auto it = lowerBound(handle);
        return it != entries_.end() && it->first == handle ? it : entries_.end();
    }
    const_iterator find(std::uint32_t handle) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), handle,
                                   [](const Entry& e, std::uint32_t h) { return e.first < h; });
        return it != entries_.end() && it->first == handle ? it : entries_.end();
    }
    V& operator[](std::uint32_t handle) {
        auto it = lowerBound(handle);
        if (it == entries_.end() || it->first != handle) it = entries_.insert(it, Entry{handle, V{}});
        return it->second;
    }
    void emplace(std::uint32_t handle, V value) { (*this)[handle] = std::move(value); }
    void erase(iterator it) { entries_.erase(it); }
    std::size_t erase(std::uint32_t handle) {
        auto it = find(handle);
        if (it == entries_.end()) return 0;
        entries_.erase(it);
        return 1;
    }

private:
    iterator lowerBound(std::uint32_t handle) {
        return std::lower_bound(entries_.begin(), entries_.end(), handle,
                                [](const Entry& e, std::uint32_t h) { return e.first < h; });
    }
    std::vector<Entry> entries_;
};

}  // namespace gfx
