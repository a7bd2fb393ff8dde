#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FontFiles.h"
#include "display/Assertion.h"
#include "font/StrokeFontWriter.h"
#include "platform/QuitRequest.h"
#include "strokes/Reader.h"
#include "support/RecordingReporter.h"

namespace {

using font::Glyph;
using font::StrokeFontWriter;
using font_test::crlf;
using font_test::fontReports;
using font_test::loadBytes;
using font_test::ScratchDirectory;
using testing_support::RecordingReporter;

// Delivers its bytes one read at a time, then nothing, while still claiming bytes remain: a file cut short
// while it is read.
class StuckReader final : public strokes::Reader {
public:
    explicit StuckReader(std::string bytes) : bytes_(std::move(bytes)) { setRemaining(1000); }
    void close() override {}
    void read(void* destination, std::size_t elementSize, std::size_t elementCount) override {
        ++reads;
        const std::size_t n = elementSize * elementCount;
        if (position_ + n > bytes_.size()) return;
        std::memcpy(destination, bytes_.data() + position_, n);
        position_ += n;
        setRemaining(remaining() - static_cast<std::int64_t>(n));
    }
    int reads = 0;

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

struct XY {
    float x, y;
    friend bool operator==(XY a, XY b) { return a.x == b.x && a.y == b.y; }
    friend std::ostream& operator<<(std::ostream& os, XY p) { return os << "(" << p.x << ", " << p.y << ")"; }
};

std::vector<XY> pointsOf(const Glyph& glyph, int stroke) {
    std::vector<XY> out;
    for (const auto& p : glyph.stroke(stroke).points) out.push_back({p.x, p.y});
    return out;
}

// Number of strokes with points in each glyph entry, to see that nothing landed where it should not.
int filledStrokes(const Glyph& glyph) {
    int n = 0;
    for (int i = 0; i < Glyph::kStrokeCount; ++i) n += glyph.stroke(i).empty() ? 0 : 1;
    return n;
}

// True when every glyph entry but those of the characters in `keep` is as a new writer has it.
bool allEmptyBut(const StrokeFontWriter& writer, const std::string& keep) {
    for (int c = 0x61; c <= 0x80; ++c) {
        const Glyph& g = *writer.glyph(static_cast<unsigned char>(c));
        const bool untouched =
            g.rowCount() == 0 && g.strokeCursor() == 0 && g.cellWidth() == 0 && filledStrokes(g) == 0;
        if (keep.find(static_cast<char>(c)) == std::string::npos && !untouched) return false;
    }
    return true;
}

struct FontLoad : ::testing::Test {
    RecordingReporter reporter;
    StrokeFontWriter writer;
    void TearDown() override { platform::clearQuitRequest(); }
};

// The worked example, read through the player's own path: "Data//font.txt" with FileReader.
TEST_F(FontLoad, WorkedExampleBuildsStrokesOneTwoAndFour) {
    ScratchDirectory dir;
    dir.writeFont(crlf({"c", " ***", "*", " ***", ".", "!"}));
    writer.load();

    const Glyph& c = *writer.glyph('c');
    // Tails are single-precision sums: 4 + 0.3f = 4.3000002, then + 0.1f, then + 0.01f.
    const float x43 = 0x1.133334p+2f, x44 = 0x1.19999ap+2f, x441 = 0x1.1a3d72p+2f;
    const float x13 = 0x1.4cccccp+0f, x14 = 0x1.666666p+0f, x141 = 0x1.68f5c2p+0f;
    const float y01 = 0x1.99999ap-4f, y11 = 0x1.19999ap+0f, y21 = 0x1.0cccccp+1f;
    EXPECT_EQ(pointsOf(c, 1), (std::vector<XY>{{2, 0}, {2, 0}, {3, 0}, {4, 0}, {x43, y01}, {x44, y01}, {x441, y01}}));
    EXPECT_EQ(pointsOf(c, 2), (std::vector<XY>{{1, 1}, {1, 1}, {x13, y11}, {x14, y11}, {x141, y11}}));
    EXPECT_EQ(pointsOf(c, 4), (std::vector<XY>{{2, 2}, {2, 2}, {3, 2}, {4, 2}, {x43, y21}, {x44, y21}, {x441, y21}}));
    EXPECT_TRUE(c.stroke(0).empty());
    EXPECT_TRUE(c.stroke(3).empty());
    EXPECT_EQ(filledStrokes(c), 3);
    EXPECT_EQ(c.cellWidth(), 5);
    EXPECT_EQ(c.strokeCursor(), 5);
    EXPECT_EQ(c.rowCount(), 3);
    for (const auto& p : c.stroke(1).points) {
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.color.value, 0xFF000000u);
    }
    EXPECT_TRUE(allEmptyBut(writer, "c"));
    EXPECT_EQ(reporter.count(), 0u);
    EXPECT_FALSE(platform::quitPosted());
}

// A cleared writer reads the next font as a new one would: nothing of the first font is left in any glyph.
TEST_F(FontLoad, ClearedGlyphsReadTheNextFontAsANewWriterDoes) {
    loadBytes(writer, crlf({"a", "** *", "*", ".", "c", " ***", ".", "a", "***", ".", "!"}));
    ASSERT_FALSE(allEmptyBut(writer, ""));
    writer.clearGlyphs();
    EXPECT_TRUE(allEmptyBut(writer, ""));
    const std::string next = crlf({"c", " ***", "*", " ***", ".", "b", "* *", ".", "!"});
    loadBytes(writer, next);
    StrokeFontWriter fresh;
    loadBytes(fresh, next);
    for (int c = 0x61; c <= 0x80; ++c) {
        const Glyph& got = *writer.glyph(static_cast<unsigned char>(c));
        const Glyph& want = *fresh.glyph(static_cast<unsigned char>(c));
        EXPECT_EQ(got.rowCount(), want.rowCount()) << c;
        EXPECT_EQ(got.strokeCursor(), want.strokeCursor()) << c;
        EXPECT_EQ(got.cellWidth(), want.cellWidth()) << c;
        for (int i = 0; i < Glyph::kStrokeCount; ++i) EXPECT_EQ(pointsOf(got, i), pointsOf(want, i)) << c << " " << i;
    }
}

TEST_F(FontLoad, WriterOwnsAnUntouchedPoolOf500) {
    EXPECT_EQ(writer.pool().size(), 500);
    EXPECT_FALSE(writer.pool().anyFilled());
    EXPECT_EQ(writer.glyph(0x60), nullptr);
    EXPECT_EQ(writer.glyph(0x81), nullptr);
    EXPECT_NE(writer.glyph(0x80), nullptr);
}

TEST_F(FontLoad, EmptyRowMovesCursorsAndWidensCellToOne) {
    loadBytes(writer, crlf({"a", "", ".", "!"}));
    const Glyph& a = *writer.glyph('a');
    EXPECT_EQ(a.strokeCursor(), 1);
    EXPECT_EQ(a.rowCount(), 1);
    EXPECT_EQ(a.cellWidth(), 1);
    EXPECT_EQ(filledStrokes(a), 0);
}

TEST_F(FontLoad, TrailingSpacesCountInCellWidth) {
    loadBytes(writer, crlf({"a", "*   ", ".", "!"}));
    EXPECT_EQ(writer.glyph('a')->cellWidth(), 5);
}

TEST_F(FontLoad, GapsAndRowEndsEachTakeAStrokeNumber) {
    loadBytes(writer, crlf({"a", "** **", "*", ".", "!"}));
    const Glyph& a = *writer.glyph('a');
    EXPECT_EQ(pointsOf(a, 0).size(), 3u + 3u);  // two marks, the first doubled, and the tail
    EXPECT_EQ(pointsOf(a, 1).front(), (XY{4, 0}));
    EXPECT_EQ(pointsOf(a, 2).front(), (XY{1, 1}));
    EXPECT_EQ(filledStrokes(a), 3);
}

TEST_F(FontLoad, RepeatedCharacterContinuesItsGlyphAndTailsAgain) {
    loadBytes(writer, crlf({"a", "*", ".", "a", "**", ".", "!"}));
    const Glyph& a = *writer.glyph('a');
    EXPECT_EQ(a.rowCount(), 2);
    EXPECT_EQ(a.strokeCursor(), 2);
    EXPECT_EQ(a.cellWidth(), 3);
    EXPECT_EQ(pointsOf(a, 0).size(), 2u + 3u + 3u);  // the second finish tails the first block's stroke again
    EXPECT_EQ(pointsOf(a, 1).front(), (XY{1, 1}));   // the new row is row 1
    EXPECT_EQ(pointsOf(a, 1).size(), 3u + 3u);
}

TEST_F(FontLoad, ByteAfterCarriageReturnIsSkippedWhateverItIs) {
    // The '!' right after the header's CR is eaten as its line end; the font goes on.
    loadBytes(writer, std::string("a\r!") + crlf({"*", ".", "!"}));
    EXPECT_EQ(filledStrokes(*writer.glyph('a')), 1);
    // A lone LF does not end a line: "*\n*" is one row of three columns.
    StrokeFontWriter other;
    loadBytes(other, crlf({"b", "*\n*", ".", "!"}));
    EXPECT_EQ(other.glyph('b')->rowCount(), 1);
    EXPECT_EQ(other.glyph('b')->cellWidth(), 4);
    EXPECT_EQ(filledStrokes(*other.glyph('b')), 2);
}

TEST_F(FontLoad, NothingAfterTheEndLineIsRead) {
    const std::string font = crlf({"a", "*", ".", "!"});
    const int read = loadBytes(writer, font + crlf({"b", "*", ".", "!"}));
    EXPECT_EQ(read, static_cast<int>(font.size()));
    EXPECT_TRUE(allEmptyBut(writer, "a"));
}

TEST_F(FontLoad, RestOfHeaderAndEndLinesIsIgnored) {
    loadBytes(writer, crlf({"a**** b", "*", ".** c", "!"}));
    EXPECT_EQ(filledStrokes(*writer.glyph('a')), 1);
    EXPECT_EQ(writer.glyph('a')->rowCount(), 1);
    EXPECT_TRUE(allEmptyBut(writer, "a"));
}

TEST_F(FontLoad, BlockWithoutMarksStaysEmpty) {
    loadBytes(writer, crlf({"a", "  ", "x", ".", "!"}));
    const Glyph& a = *writer.glyph('a');
    EXPECT_EQ(filledStrokes(a), 0);
    EXPECT_EQ(a.rowCount(), 2);
    EXPECT_EQ(a.cellWidth(), 3);
}

// --- malformed files ----------------------------------------------------------------------------------------

TEST_F(FontLoad, LongLineKeepsItsFirst63BytesAndSkipsTheRest) {
    // 63 marks, then bytes that would read as an end line if the line were split instead of cut.
    std::string row(63, '*');
    row += ".z!*";
    loadBytes(writer, crlf({"a", row.c_str(), ".", "!"}));
    const Glyph& a = *writer.glyph('a');
    EXPECT_EQ(a.cellWidth(), 64);
    EXPECT_EQ(a.rowCount(), 1);
    EXPECT_EQ(pointsOf(a, 0).size(), 64u + 3u);
    EXPECT_EQ(pointsOf(a, 0)[63], (XY{63, 0}));
    EXPECT_TRUE(allEmptyBut(writer, "a"));
}

TEST_F(FontLoad, LongHeaderLineIsSkippedToItsCarriageReturn) {
    const std::string header = "b" + std::string(200, 'x');
    loadBytes(writer, crlf({header.c_str(), "*", ".", "!"}));
    EXPECT_EQ(filledStrokes(*writer.glyph('b')), 1);
    EXPECT_EQ(fontReports(reporter), 0u);
}

TEST_F(FontLoad, HeaderWithoutGlyphEntrySkipsItsBlock) {
    struct Case {
        unsigned char header;
        std::size_t reports;  // below 'a' and from 0xE1 up come out negative and are reported
    };
    for (const Case& c : {Case{'A', 1}, Case{' ', 1}, Case{'.', 1}, Case{0x81, 0}, Case{0xE0, 0}, Case{0xE1, 1},
                          Case{0xFF, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.header));
        RecordingReporter local;
        StrokeFontWriter font;
        const std::string header(1, static_cast<char>(c.header));
        loadBytes(font, crlf({header.c_str(), "***", "* *", ".", "b", "*", ".", "!"}));
        EXPECT_EQ(fontReports(local), c.reports);
        EXPECT_TRUE(allEmptyBut(font, "b"));
        EXPECT_EQ(filledStrokes(*font.glyph('b')), 1);
    }
}

TEST_F(FontLoad, ABadHeaderInThePlayersFontFileIsReportedNamingTheFile) {
    ScratchDirectory dir;
    dir.writeFont(crlf({"A", "*", ".", "b", "*", ".", "!"}));
    writer.load();
    EXPECT_EQ(reporter.assertMessages(),
              std::vector<std::string>{"A glyph header starts with the byte 0x41, which is no character of the font "
                                       "(a to 0x80); its block is skipped. (reading \"Data/font.txt\")"});
    EXPECT_EQ(filledStrokes(*writer.glyph('b')), 1);
    // Reports after the load name no file.
    display::reportAssertion("later", "font/StrokeFontWriter.cpp", 1);
    EXPECT_EQ(reporter.assertMessages().back(), "later");
}

TEST_F(FontLoad, EmptyHeaderLineIsReportedAndItsBlockSkipped) {
    loadBytes(writer, crlf({"", "*", ".", "!"}));
    EXPECT_EQ(fontReports(reporter), 1u);
    EXPECT_TRUE(allEmptyBut(writer, ""));
}

TEST_F(FontLoad, MarksBeyondTheThirtySecondStrokeAreDropped) {
    // 20 single marks per row: row 0 fills strokes 0..19, row 1 strokes 20..39 of which 32..39 do not exist.
    std::string row = "*";
    for (int i = 1; i < 20; ++i) row += " *";
    loadBytes(writer, crlf({"a", row.c_str(), row.c_str(), "***", ".", "b", "*", ".", "!"}));
    const Glyph& a = *writer.glyph('a');
    EXPECT_EQ(filledStrokes(a), 32);
    EXPECT_EQ(pointsOf(a, 31).front(), (XY{23, 1}));
    EXPECT_EQ(pointsOf(a, 31).size(), 5u);
    EXPECT_EQ(a.strokeCursor(), 41);
    EXPECT_EQ(a.rowCount(), 3);
    EXPECT_EQ(filledStrokes(*writer.glyph('b')), 1);  // the next entry is untouched by the overflow
    EXPECT_EQ(writer.glyph('b')->stroke(0).points.count(), 5);
}

TEST_F(FontLoad, EndOfFileBeforeTheEndLineStopsWithoutAFloodOfReports) {
    ScratchDirectory dir;
    dir.writeFont(crlf({"a", "*", ".", "b", "**"}));  // no end line, block b still open
    writer.load();
    EXPECT_EQ(reporter.count(), 0u);
    EXPECT_EQ(filledStrokes(*writer.glyph('a')), 1);
    EXPECT_EQ(writer.glyph('b')->stroke(0).points.count(), 3 + 3);  // the open block is finished
}

TEST_F(FontLoad, EndOfFileCutsTheLastLine) {
    struct Case {
        const char* bytes;
        int bPoints;  // points of stroke 0 of 'b'
    };
    for (const Case& c : {Case{"b\r\n*", 5}, Case{"b\r\n*\r", 5}, Case{"b\r\n*\r\n.", 5}, Case{"b\r\n", 0},
                          Case{"b", 0}, Case{"", 0}, Case{"b\r\n*\r\n.\r\n!", 5}}) {
        SCOPED_TRACE(c.bytes);
        RecordingReporter local;
        ScratchDirectory dir;
        dir.writeFont(c.bytes);
        StrokeFontWriter font;
        font.load();
        EXPECT_EQ(local.count(), 0u);
        EXPECT_EQ(font.glyph('b')->stroke(0).points.count(), c.bPoints);
    }
}

TEST_F(FontLoad, ASourceThatStopsDeliveringEndsTheLoad) {
    const std::string bytes = crlf({"a", "*", ".", "b", "**"});
    StuckReader reader(bytes);
    writer.load(reader);
    EXPECT_EQ(reader.reads, static_cast<int>(bytes.size()) + 1);  // one read that moved nothing, then no more
    EXPECT_EQ(filledStrokes(*writer.glyph('a')), 1);
    EXPECT_EQ(writer.glyph('b')->stroke(0).points.count(), 3 + 3);
}

TEST_F(FontLoad, EndOfFileInABlockWithoutRowsLeavesAnEarlierBlockAsItWas) {
    loadBytes(writer, crlf({"a", "*", ".", "a"}));
    EXPECT_EQ(writer.glyph('a')->stroke(0).points.count(), 5);
}

TEST_F(FontLoad, MissingFileShowsTheBoxRequestsQuitAndLeavesEveryGlyphEmpty) {
    ScratchDirectory dir;  // Data/ exists, font.txt does not
    writer.load();
    ASSERT_EQ(reporter.count(), 1u);
    EXPECT_EQ(reporter.reports()[0].caption, "FileReader::open");
    EXPECT_EQ(reporter.reports()[0].text, "Error opening file \"Data/font.txt\": No such file or directory");
    EXPECT_TRUE(platform::quitPosted());
    EXPECT_TRUE(allEmptyBut(writer, ""));
}

}  // namespace
