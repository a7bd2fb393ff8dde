/*
 * Builds strokes from rows of text. addRow stores each mark as a point and moves a shared stroke
 * cursor past gaps and row ends, finish lengthens the strokes below that cursor with a tail, and
 * clear resets everything for reuse. Rows must arrive from top to bottom, because rowCount_
 * supplies their y, and finish comes after the last row, since it continues from the last stored
 * point.
 */
#include "font/Glyph.h"

#include <limits>

namespace font {

namespace {

constexpr surfaces::Color kMarkColor{0xFF000000u};

// The counters only ever grow; a font file of billions of rows must not wrap them.
void advance(std::int32_t& counter) {
    if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
}

}  // namespace

Glyph::Glyph() = default;

void Glyph::addRow(const char* line) {
    std::int32_t column = 1;
    for (const char* c = line; *c != '\0'; ++c) {
        if (*c == '*') {
            if (strokeCursor_ < kStrokeCount) {
                strokes::Stroke& stroke = strokes_[strokeCursor_];
                const strokes::StrokePoint mark{static_cast<float>(column), static_cast<float>(rowCount_), 0.0f,
                                                kMarkColor};
                // The doubled first mark makes the spline start on it.
                if (stroke.empty()) stroke.addPoint(mark);
                stroke.addPoint(mark);
            }
        } else {
            // Each gap uses up a number: in a first row "**..*" the marks go to strokes 0, 0 and
            // 2.
            advance(strokeCursor_);
        }
        advance(column);
    }
    if (cellWidth_ < column) cellWidth_ = column;
    advance(strokeCursor_);
    advance(rowCount_);
}

void Glyph::finish() {
    const int end = strokeCursor_ < kStrokeCount ? strokeCursor_ : kStrokeCount;
    for (int i = 0; i < end; ++i) {
        strokes::Stroke& stroke = strokes_[i];
        if (stroke.empty()) continue;
        const strokes::StrokePoint last = stroke.points[stroke.points.count() - 1];
        // Single-precision sums: the tail lands on the nearest floats (4.3000002, 4.4100003, ...).
        strokes::StrokePoint tail = last;
        tail.x = last.x + 0.3f;
        tail.y = last.y + 0.1f;
        stroke.addPoint(tail);
        tail.x = tail.x + 0.1f;
        stroke.addPoint(tail);
        tail.x = tail.x + 0.01f;
        stroke.addPoint(tail);
    }
}

void Glyph::clear() {
    rowCount_ = strokeCursor_ = cellWidth_ = 0;
    for (strokes::Stroke& stroke : strokes_) stroke.clearPoints();
}

// A single finished mark is enough: two copies and three tail points make 5, against 2 before
// finish.
bool Glyph::drawable() const {
    for (const strokes::Stroke& stroke : strokes_)
        if (stroke.points.count() >= 4) return true;
    return false;
}

}  // namespace font
