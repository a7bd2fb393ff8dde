#pragma once
// A fixed set of strokes made up front. `take` hands strokes out in array order for filling (from a stroke
// file, the title scene); `nextToDraw` visits the filled ones in the same order for painting. The two cursors
// are independent. Emptying a stroke or the pool keeps every stroke's storage and placement.
//
// How it fails: `take` reports "No strokes left." when it hands out the pool's last stroke (the report comes one
// stroke early, and that last stroke is still handed out); taken again after that it reports again and hands out
// the last stroke once more, never anything outside the pool (null only from a pool of no strokes).

#include <cstdint>
#include <memory>

#include "strokes/Pointer.h"
#include "strokes/Stroke.h"

namespace strokes {

class Reader;

// Strokes in each of the player's level pools.
constexpr int kLevelPoolStrokes = 3000;

class StrokePool {
public:
    // `size` strokes of placement (1, 1, 0, 0), each with room for 256 points. A negative size counts as 0.
    explicit StrokePool(int size);
    StrokePool(const StrokePool&) = delete;
    StrokePool& operator=(const StrokePool&) = delete;

    Stroke* take();
    // Empties every stroke and restarts `take` at stroke 0.
    void clear();
    // Restarts `nextToDraw` at stroke 0.
    void rewind() { iterCursor_ = 0; }
    // The next stroke with points from the iteration cursor on, or null when the scan reaches the end.
    Stroke* nextToDraw();

    // Reads one stroke set (count, then that many records), one taken stroke per record; does not clear
    // first. Stops, with a report, when the reader runs out before the records do; a negative count reads no
    // record and is reported.
    void readStrokeSet(Reader& reader);

    int size() const { return size_; }
    Stroke& stroke(int i) { return *strokes_[i]; }
    const Stroke& stroke(int i) const { return *strokes_[i]; }
    bool anyFilled() const;
    int takeCursor() const { return takeCursor_; }
    int iterCursor() const { return iterCursor_; }

private:
    std::int32_t size_;
    std::int32_t takeCursor_ = 0;
    std::unique_ptr<Pointer<Stroke>[]> strokes_;
    std::int32_t iterCursor_ = 0;
};

}  // namespace strokes
