#pragma once
// font — the stroke font: texts painted as trails of brush stamps.
//
// What it is for: `StrokeFontWriter` holds one `Glyph` per character code 0x61 ('a') to 0x80, read once from
// the font file "Data//font.txt" (a `*` picture per character, see `load`), and paints texts with them:
// `drawText` lays a string out on one line and `drawGlyph` follows each glyph stroke along a Catmull-Rom spline,
// stamping the brush four times per span, each stamp shaken by a fresh pair of signed random numbers.
// SplineStroke.h draws the title scene's procedural strokes the same way, without randomness.
//
// What it does not do: set any device state but the world transform (the caller has begun canvas painting,
// applied the canvas view and the painting preset, bound the brush and set its colour), line breaks, kerning,
// upper case, or any character below 'a' but the space.
//
// How it fails: a missing font file is reported by FileReader::open (message box naming the file and why, and
// the quit request); the font then stays empty and texts only move the pen. A malformed file never makes the
// loader read or write outside its buffers (see `load`); its reports name the file. Drawing without a device
// shows the device guard and stamps nothing.
//
// Ownership: the writer owns its glyphs and an unused 500-stroke pool; drawing allocates nothing.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "font/Glyph.h"
#include "strokes/Pointer.h"
#include "strokes/Reader.h"
#include "strokes/StrokePool.h"

namespace surfaces {
class Brush;
}

namespace font {

// Where the player's font lives, relative to the working directory.
constexpr const char* kFontPath = "Data//font.txt";

class StrokeFontWriter {
public:
    static constexpr int kGlyphCount = 32;       // character codes 0x61 to 0x80
    static constexpr unsigned char kFirstCode = 0x61;
    static constexpr int kPoolSize = 500;
    static constexpr int kLineCapacity = 63;     // bytes of a line kept before its carriage return

    // Empty glyphs and the pool. Creating the font is construction followed by `load()`.
    StrokeFontWriter();
    ~StrokeFontWriter();
    StrokeFontWriter(const StrokeFontWriter&) = delete;
    StrokeFontWriter& operator=(const StrokeFontWriter&) = delete;

    // Reads kFontPath into the glyphs and returns true. When the file cannot be opened, FileReader::open has
    // shown its box and posted the quit request; nothing is read, the glyphs stay as they are and it returns
    // false.
    bool load();
    // Reads a font from any byte source, one byte per read, as `load()` does from the file:
    // - a line ends at a carriage return, and the one byte after it is skipped whatever it is;
    // - a line longer than 63 bytes keeps its first 63 bytes; the rest, up to its carriage return, is skipped;
    // - where a header is expected, `!` ends the font (nothing after that line is read); any other first byte
    //   opens the block of that character, which runs until a line starting with `.` (the glyph's finish);
    //   every line in between is a row;
    // - a header byte below 'a' (or from 0xE1 up) is reported; a header without a glyph entry (also 0x81 to
    //   0xE0) has its block read and dropped;
    // - the end of the source before `!` ends the load (the reader has nothing left, or a read moved nothing):
    //   a line cut short by it still counts, and a block still open that received rows is finished, so that
    //   every glyph keeps drawable strokes. Nothing is read past the end, so a short file makes no reports.
    // The reader is not closed.
    void load(strokes::Reader& reader);
    // Empties every glyph (their storage is kept), so that the next load reads a font from scratch: a writer
    // can serve many fonts without being made again (the fuzz target reads thousands a second).
    void clearGlyphs();

    // Paints `text` (zero-terminated) with the pen at (x, y): a space moves the pen 4.5 x size and draws
    // nothing; any other byte is drawn with drawGlyph and moves the pen size x (cellWidth + 0.5). The pen's x is
    // rounded to a 32-bit float after every character.
    void drawText(const char* text, surfaces::Brush& brush, float x, float y, float size, float brushScale) const;
    // Paints one character with its grid origin at (x, y), `size` canvas pixels per grid unit and the brush quad
    // scaled by `brushScale`; returns the glyph's cellWidth. A character without a glyph entry draws nothing,
    // draws no random number and returns 0. A stroke of 1 to 3 points is reported and skipped.
    std::int32_t drawGlyph(unsigned char c, surfaces::Brush& brush, float x, float y, float size,
                           float brushScale) const;

    // The glyph of a character code, or null when the code has no entry.
    const Glyph* glyph(unsigned char c) const;
    // The characters of `texts` that drawText leaves blank (no entry, or a glyph that draws nothing), each once,
    // in the order they first appear; the space, which only moves the pen, is never among them.
    std::string missingGlyphs(std::initializer_list<const char*> texts) const;
    const strokes::StrokePool& pool() const { return *pool_; }

private:
    Glyph* glyphForHeader(unsigned char header);

    // Declared first so that it is made after the glyphs (in the constructor) and destroyed after them.
    strokes::Pointer<strokes::StrokePool> pool_;  // owned and unused: no operation of the font takes from it
    Glyph glyphs_[kGlyphCount];
};

}  // namespace font
