/*
 * Lends out strokes built once by the constructor, so filling a picture creates no new ones.
 * readStrokeSet takes a stroke per record and has it read its own data; nextToDraw then returns
 * those that hold points. clear resets only the take cursor, so drawing from the start again also
 * needs a rewind.
 */
#include "strokes/StrokePool.h"

#include "display/Assertion.h"
#include "strokes/Reader.h"

#include <string>

namespace strokes {

StrokePool::StrokePool(int size) : size_(size < 0 ? 0 : size), strokes_(new Pointer<Stroke>[size_]) {
    for (int i = 0; i < size_; ++i) strokes_[i] = new Stroke(1.0f, 1.0f, 0.0f, 0.0f);
}

Stroke* StrokePool::take() {
    // In a pool of 3, the third take reports and still returns stroke 2; the fourth finds the
    // cursor at 3, reports again and returns stroke 2 without advancing.
    if (takeCursor_ >= size_ - 1) TESSARY_REPORT("No strokes left.");
    if (size_ == 0) return nullptr;
    if (takeCursor_ >= size_) return strokes_[size_ - 1].get();
    return strokes_[takeCursor_++].get();
}

void StrokePool::clear() {
    for (int i = 0; i < size_; ++i) strokes_[i]->clearPoints();
    takeCursor_ = 0;
}

Stroke* StrokePool::nextToDraw() {
    while (iterCursor_ < size_) {
        // The cursor advances before the test, so the next call resumes after the stroke returned
        // here.
        Stroke* stroke = strokes_[iterCursor_++].get();
        if (!stroke->empty()) return stroke;
    }
    return nullptr;
}

bool StrokePool::anyFilled() const {
    for (int i = 0; i < size_; ++i)
        if (!strokes_[i]->empty()) return true;
    return false;
}

void StrokePool::readStrokeSet(Reader& reader) {
    std::int32_t strokeCount = 0;
    reader.read(&strokeCount, 4, 1);
    if (strokeCount < 0) TESSARY_REPORT(("Stroke set of " + std::to_string(strokeCount) + " strokes.").c_str());
    for (std::int32_t i = 0; i < strokeCount; ++i) {
        // Every record is at least 8 bytes. Past the end of the data the records would all be zeros; a damaged
        // count of two billion must not turn into two billion reports.
        if (reader.remaining() < 8) {
            const std::string message = "Stroke set longer than the data left: " + std::to_string(strokeCount) +
                                        " strokes, and the data ends after " + std::to_string(i) + ".";
            TESSARY_REPORT(message.c_str());
            return;
        }
        Stroke* stroke = take();
        if (!stroke) return;
        stroke->readStroke(reader);
    }
}

}  // namespace strokes
