#include "font/StrokeFontWriter.h"

#include <cstdio>

#include "display/Assertion.h"
#include "gfx/Matrix.h"
#include "strokes/FileReader.h"
#include "strokes/StampDrawing.h"
#include "surfaces/Brush.h"
#include "surfaces/RandomSource.h"

namespace font {

namespace {

// One line of the font file: at most kLineCapacity bytes and a terminating zero.
struct Line {
    char text[StrokeFontWriter::kLineCapacity + 1];
};

// The font's bytes, one read of one byte at a time. The source ends when the reader has nothing left, or when a
// read moves nothing (a file cut short while it was read): from then on nothing more is read.
class FontSource {
public:
    explicit FontSource(strokes::Reader& reader) : reader_(reader) {}

    bool readByte(unsigned char* byte) {
        const std::int64_t before = reader_.remaining();
        if (ended_ || before <= 0) {
            ended_ = true;
            return false;
        }
        *byte = 0;
        reader_.read(byte, 1, 1);
        ended_ = reader_.remaining() >= before;
        return !ended_;
    }

    // The bytes up to a carriage return, then the one byte after it, whatever it is. A line longer than the
    // buffer keeps its beginning. False when the source had already ended (no line at all); the end of the
    // source also ends a line that has no carriage return.
    bool readLine(Line& line) {
        int length = 0;
        bool any = false;
        unsigned char byte = 0;
        while (readByte(&byte)) {
            any = true;
            if (byte == '\r') {
                unsigned char lineFeed = 0;
                readByte(&lineFeed);
                break;
            }
            if (length < StrokeFontWriter::kLineCapacity) line.text[length++] = static_cast<char>(byte);
        }
        line.text[length] = '\0';
        return any;
    }

private:
    strokes::Reader& reader_;
    bool ended_ = false;
};

}  // namespace

StrokeFontWriter::StrokeFontWriter() {
    pool_ = new strokes::StrokePool(kPoolSize);
}

StrokeFontWriter::~StrokeFontWriter() = default;

bool StrokeFontWriter::load() {
    strokes::FileReader reader;
    if (!reader.open(kFontPath)) return false;
    const display::ReadingFile reading(kFontPath);
    load(reader);
    reader.close();
    return true;
}

void StrokeFontWriter::clearGlyphs() {
    for (Glyph& glyph : glyphs_) glyph.clear();
}

Glyph* StrokeFontWriter::glyphForHeader(unsigned char header) {
    // The entry as a signed byte: headers below 'a' and from 0xE1 up come out negative.
    const auto entry = static_cast<std::int8_t>(header - kFirstCode);
    if (entry < 0) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "A glyph header starts with the byte 0x%02X, which is no character of the font (a to 0x80); "
                      "its block is skipped.",
                      header);
        TESSARY_REPORT(message);
        return nullptr;
    }
    return entry < kGlyphCount ? &glyphs_[entry] : nullptr;
}

void StrokeFontWriter::load(strokes::Reader& reader) {
    FontSource source(reader);
    Line line;
    while (source.readLine(line)) {
        if (line.text[0] == '!') return;
        Glyph* glyph = glyphForHeader(static_cast<unsigned char>(line.text[0]));
        bool rowsInBlock = false;
        for (;;) {
            if (!source.readLine(line)) {
                // The file ended inside a block: give its rows their tails, or they would not draw.
                if (glyph && rowsInBlock) glyph->finish();
                return;
            }
            if (line.text[0] == '.') {
                if (glyph) glyph->finish();
                break;
            }
            if (glyph) glyph->addRow(line.text);
            rowsInBlock = true;
        }
    }
}

void StrokeFontWriter::drawText(const char* text, surfaces::Brush& brush, float x, float y, float size,
                                float brushScale) const {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == ' ') {
            x = static_cast<float>(x + 4.5 * size);
        } else {
            const std::int32_t w = drawGlyph(static_cast<unsigned char>(*c), brush, x, y, size, brushScale);
            x = static_cast<float>(x + size * (w + 0.5));
        }
    }
}

std::int32_t StrokeFontWriter::drawGlyph(unsigned char c, surfaces::Brush& brush, float x, float y, float size,
                                         float brushScale) const {
    const Glyph* g = glyph(c);
    if (!g) return 0;
    // Stamps come straight from the glyph's strokes: they are only read, and a copy per character would
    // allocate in every frame that writes text.
    strokes::Stamp stamp;
    stamp.halfWidth = brushScale;  // unturned: angle 0
    stamp.halfHeight = brushScale;
    constexpr double kShake = 0.3f;  // grid units; the single-precision constant, used in double
    for (int s = 0; s < Glyph::kStrokeCount; ++s) {
        const strokes::Vector<strokes::StrokePoint>& p = g->stroke(s).points;
        const int m = p.count();
        if (m == 0) continue;
        if (m < 4) {
            TESSARY_REPORT("");
            continue;
        }
        for (int j = 0; j + 3 < m; ++j) {
            const gfx::Vec3 p0{p[j].x, p[j].y, p[j].z};
            const gfx::Vec3 p1{p[j + 1].x, p[j + 1].y, p[j + 1].z};
            const gfx::Vec3 p2{p[j + 2].x, p[j + 2].y, p[j + 2].z};
            const gfx::Vec3 p3{p[j + 3].x, p[j + 3].y, p[j + 3].z};
            for (int k = 0; k < 4; ++k) {
                const gfx::Vec3 at = gfx::catmullRom(p0, p1, p2, p3, 0.25f * static_cast<float>(k));
                // Two draws per place, the horizontal one first.
                const float u = surfaces::signedRandom();
                stamp.x = static_cast<float>((at.x + kShake * u) * size + x);
                const float v = surfaces::signedRandom();
                stamp.y = static_cast<float>((at.y + kShake * v) * size + y);
                strokes::drawStamp(brush, stamp);
            }
        }
    }
    return g->cellWidth();
}

const Glyph* StrokeFontWriter::glyph(unsigned char c) const {
    if (c < kFirstCode || c - kFirstCode >= kGlyphCount) return nullptr;
    return &glyphs_[c - kFirstCode];
}

std::string StrokeFontWriter::missingGlyphs(std::initializer_list<const char*> texts) const {
    std::string missing;
    for (const char* text : texts)
        for (const char* c = text; *c != '\0'; ++c) {
            const auto code = static_cast<unsigned char>(*c);
            if (code == ' ' || missing.find(*c) != std::string::npos) continue;
            const Glyph* g = glyph(code);
            if (!g || !g->drawable()) missing += *c;
        }
    return missing;
}

}  // namespace font
