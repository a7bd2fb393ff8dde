#pragma once
// An owning pointer: holds one object or null and deletes what it holds when it is given another object, reset
// or destroyed. Moving hands the object over and leaves the source null, which is how a growing Vector of
// Pointers transfers its objects without deleting any. Copying is refused: an object has exactly one owner.

#include <utility>

namespace strokes {

template <class T>
class Pointer {
public:
    Pointer() = default;
    explicit Pointer(T* object) : object_(object) {}
    ~Pointer() { delete object_; }

    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;
    Pointer(Pointer&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Pointer& operator=(Pointer&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    // Takes `object`; the one held before is deleted unless it is the same object.
    Pointer& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        if (object == object_) return;
        T* old = std::exchange(object_, object);
        delete old;
    }
    // Gives the object up without deleting it.
    [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace strokes
