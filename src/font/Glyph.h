#pragma once
// One character of the stroke font: up to 32 short strokes on a grid of unit spacing, built row by row from the
// `*` pictures of the font file (StrokeFontWriter reads the file and feeds the rows).
//
// A mark in column k (from 1) of row r (from 0) is the point (k, r). Neighbouring marks of one row form one
// stroke; every gap and every row end move on to the next stroke number, so the numbering has holes. The first
// mark of a stroke is stored twice and `finish` adds a three-point tail, so that a Catmull-Rom spline through the
// points (which runs from the second to the third point of every group of four) starts on the first mark and
// ends in a small flick past the last one.
//
// Marks that would go to a stroke number of 32 or more are dropped: a glyph never stores outside its 32 strokes.

#include <cstdint>

#include "strokes/Stroke.h"

namespace font {

class Glyph {
public:
    static constexpr int kStrokeCount = 32;

    Glyph();

    // Adds one row line (zero-terminated, without its line end). Every byte is one column; `*` is a mark, any
    // other byte a gap.
    void addRow(const char* line);
    // Back to a glyph without rows: counters at 0, every stroke emptied (their storage is kept).
    void clear();
    // Adds the tail to every non-empty stroke below the stroke cursor. Called at each end-of-glyph line, so a
    // glyph given twice gets its earlier strokes' tails twice.
    void finish();

    // Row lines read so far; also the y of the next row's marks.
    std::int32_t rowCount() const { return rowCount_; }
    // The stroke number the next mark goes to (may run past 32; such marks are dropped).
    std::int32_t strokeCursor() const { return strokeCursor_; }
    // The largest (row length + 1) over the glyph's rows; 0 for a glyph without rows. Text advances by it.
    std::int32_t cellWidth() const { return cellWidth_; }
    const strokes::Stroke& stroke(int index) const { return strokes_[index]; }
    // Whether drawing the glyph paints anything: text drawing follows only strokes of four points or more.
    bool drawable() const;

private:
    std::int32_t rowCount_ = 0;
    std::int32_t strokeCursor_ = 0;
    std::int32_t cellWidth_ = 0;
    strokes::Stroke strokes_[kStrokeCount];  // placement scale 1, 1, offset 0, 0: grid units stored unchanged
};

}  // namespace font
