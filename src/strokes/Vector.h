#pragma once
// The growable array of the stroke model. It differs from std::vector on purpose: a new vector already holds
// ten default-constructed elements, growth doubles (or adds `growBy` when that is positive) but never gives
// less than what was asked for, and elements past `count` stay constructed. A stroke's capacity after any
// sequence of pushes is therefore predictable, which the painting code relies on to allocate nothing per frame.
//
// Elements are moved to the new storage on growth: plain values are copied, Pointer elements hand their
// objects over (nothing is deleted). Allocation failure throws std::bad_alloc; nothing else fails.

#include <cassert>
#include <cstdint>
#include <utility>

namespace strokes {

template <class T>
class Vector {
public:
    static constexpr int kInitialCapacity = 10;

    Vector() : items_(new T[kInitialCapacity]), capacity_(kInitialCapacity) {}
    virtual ~Vector() { delete[] items_; }

    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    int growBy() const { return growBy_; }

    // Grows (see grow) when the capacity is below `n`; otherwise does nothing.
    void reserve(int n) {
        if (capacity_ < n) grow(n);
    }

    void pushBack(const T& value) {
        if (capacity_ < count_ + 1) grow(count_ + 1);
        items_[count_++] = value;
    }
    void pushBack(T&& value) {
        if (capacity_ < count_ + 1) grow(count_ + 1);
        items_[count_++] = std::move(value);
    }

    // Forgets the elements in use; the storage stays allocated.
    void clear() { count_ = 0; }

    T& operator[](int i) {
        assert(i >= 0 && i < capacity_);
        return items_[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < capacity_);
        return items_[i];
    }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

private:
    void grow(int requested) {
        std::int64_t next = growBy_ <= 0 ? std::int64_t{capacity_} * 2 : std::int64_t{capacity_} + growBy_;
        if (next < requested) next = requested;
        if (next > INT32_MAX) next = requested;
        T* fresh = new T[static_cast<std::size_t>(next)];
        for (int i = 0; i < count_; ++i) fresh[i] = std::move(items_[i]);
        delete[] items_;
        items_ = fresh;
        capacity_ = static_cast<int>(next);
    }

    T* items_;
    std::int32_t count_ = 0;
    std::int32_t growBy_ = 0;  // no caller ever sets it: growth always doubles
    std::int32_t capacity_;
};

}  // namespace strokes
