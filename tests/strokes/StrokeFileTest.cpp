/*
 * Checks the stroke file format from both sides: the writer and strict decoder, and the parse that
 * fills the player's pools. A file is three stroke sets, level 3 first and level 1 last; a set is
 * a count and its records, and a record is a point count, one colour and x, y pairs, all in
 * four-byte words. Bytes made by hand or by the writer go through a MemoryReader into pools or a
 * stroke, and the tests compare points, reader position and recorded reports. The pools report
 * damaged data and keep what they could read, whereas the strict decoder refuses it with a
 * message.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "StrokeTestFiles.h"
#include "strokes/FileReader.h"
#include "strokes/MemoryReader.h"
#include "strokes/StrokeFile.h"
#include "strokes/StrokePool.h"
#include "support/RecordingReporter.h"

namespace {

using strokes::FileReader;
using strokes::kStrokeBlockSize;
using strokes::MemoryReader;
using strokes::StrokePool;
using strokes::StrokeRecord;
using strokes::StrokeSet;
using strokes_test::exampleFileBytes;
using strokes_test::ScratchDir;
using testing_support::RecordingReporter;

// Appends the word low byte first, whatever the byte order of the machine: 0x11223344 goes in as
// 44 33 22 11.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}
void putFloat(std::vector<std::uint8_t>& out, float f) { putWord(out, std::bit_cast<std::uint32_t>(f)); }

// A file that cannot be opened gives an empty vector, so comparing the result with the expected
// bytes also catches a missing file.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The three level pools of the player, smaller.
struct Pools {
    StrokePool level3{50}, level2{50}, level1{50};
    // One reader runs through all three pools, so each set starts where the one before it ended,
    // and the pools have to be visited in the file's order. Clearing comes first because reading
    // takes strokes from the pool's cursor and appends to the points already there.
    void parse(const std::uint8_t* block, std::int32_t size) {
        MemoryReader reader(block, size);
        for (StrokePool* pool : {&level3, &level2, &level1}) {
            pool->clear();
            pool->readStrokeSet(reader);
        }
    }
};

StrokeSet exampleLevel3() {
    return {StrokeRecord{surfaces::Color(0xFF302010u), {{10.0f, 20.0f}, {30.0f, 40.0f}}}};
}

TEST(StrokeFile, ExampleParsesIntoOneLevelThreeStroke) {
    RecordingReporter reporter;
    // The zeros after the file keep the last read away from the block's end: a read that stops
    // exactly there is reported, and the test expects no reports.
    std::vector<std::uint8_t> block(kStrokeBlockSize, 0);
    std::copy(exampleFileBytes().begin(), exampleFileBytes().end(), block.begin());
    Pools pools;
    pools.parse(block.data(), static_cast<std::int32_t>(block.size()));

    EXPECT_EQ(reporter.count(), 0u);
    const strokes::Stroke& s = pools.level3.stroke(0);
    ASSERT_EQ(s.points.count(), 2);
    EXPECT_EQ(s.points[0].x, 10.0f);
    EXPECT_EQ(s.points[0].y, 20.0f);
    EXPECT_EQ(s.points[1].x, 30.0f);
    EXPECT_EQ(s.points[1].y, 40.0f);
    // A record holds one colour and no z, so reading gives the colour to each point and sets z to
    // 0.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.points[i].z, 0.0f);
        EXPECT_EQ(s.points[i].color.value, 0xFF302010u);
    }
    EXPECT_TRUE(pools.level3.stroke(1).empty());
    EXPECT_FALSE(pools.level2.anyFilled());
    EXPECT_FALSE(pools.level1.anyFilled());
}

TEST(StrokeFile, WriterProducesTheExampleBytes) {
    ScratchDir dir;
    const std::string path = dir.file("example.stroke");
    const strokes::WriteResult result = strokes::writeStrokeFile(path, exampleLevel3(), {}, {});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readFile(path), exampleFileBytes());
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Dealing by i % 3 gives the levels 14, 13 and 13 strokes, and level 1 gets one more, whose 300
// points outgrow a stroke's first 256 slots. The coordinates are multiples of 0.25, which a float
// holds exactly, so they are compared without tolerance.
TEST(StrokeFile, WrittenFileReadsBackThroughTheFileAndMemoryReaders) {
    RecordingReporter reporter;
    ScratchDir dir;
    StrokeSet level3, level2, level1;
    for (int i = 0; i < 40; ++i) {
        // The colour carries i, so a stroke in the wrong place shows. For i = 7, level 2 gets
        // three points: (7.25, 0), (7.25, 1.5) and (7.25, 3).
        StrokeRecord r{surfaces::Color(0x80000000u | std::uint32_t(i)), {}};
        for (int p = 0; p <= i % 5; ++p) r.points.push_back({float(i) + 0.25f, float(p) * 1.5f});
        (i % 3 == 0 ? level3 : i % 3 == 1 ? level2 : level1).push_back(r);
    }
    level1.push_back(StrokeRecord{surfaces::Color(0xFF0000FFu), std::vector<strokes::FilePoint>(300, {1, 2})});
    const std::string path = dir.file("set.stroke");
    ASSERT_TRUE(strokes::writeStrokeFile(path, level3, level2, level1).ok);

    std::vector<std::uint8_t> block(kStrokeBlockSize, 0);
    FileReader file;
    ASSERT_TRUE(file.open(path.c_str()));
    file.readAll(block.data());
    file.close();
    Pools pools;
    pools.parse(block.data(), static_cast<std::int32_t>(block.size()));
    EXPECT_EQ(reporter.count(), 0u);

    const std::pair<StrokePool*, const StrokeSet*> levels[] = {
        {&pools.level3, &level3}, {&pools.level2, &level2}, {&pools.level1, &level1}};
    for (const auto& [pool, set] : levels) {
        for (std::size_t i = 0; i < set->size(); ++i) {
            const StrokeRecord back = strokes::toRecord(pool->stroke(static_cast<int>(i)));
            EXPECT_EQ(back.color, (*set)[i].color);
            ASSERT_EQ(back.points.size(), (*set)[i].points.size());
            for (std::size_t p = 0; p < back.points.size(); ++p) {
                EXPECT_EQ(back.points[p].x, (*set)[i].points[p].x);
                EXPECT_EQ(back.points[p].y, (*set)[i].points[p].y);
            }
        }
        EXPECT_TRUE(pool->stroke(static_cast<int>(set->size())).empty());
    }
}

// The path first gets a good file, and each refused write must leave its bytes as they were, so a
// set has to be checked before the target is replaced.
TEST(StrokeFile, WriterRefusesWhatThePlayerWouldNotReadSilently) {
    struct Case {
        const char* name;
        StrokeSet level3, level2, level1;
    };
    const StrokeRecord empty{surfaces::Color(), {}};
    const StrokeRecord small{surfaces::Color(), {{1, 1}}};
    // 0x20000 points of 8 bytes are 1,048,576 bytes: the points alone fill 1 MiB.
    const StrokeRecord huge{surfaces::Color(), std::vector<strokes::FilePoint>(0x20000, {1, 1})};
    // 3000 one-point strokes of 16 bytes come to about 48,000 bytes, so it is their number and not
    // the file size that gets them refused; 2999 pass below.
    const Case cases[] = {
        {"empty record", {}, {small, empty}, {}},
        {"3000 strokes", {}, {}, StrokeSet(3000, small)},
        {"file of 1 MiB or more", {}, {huge}, {}},
    };
    ScratchDir dir;
    const std::string path = dir.file("kept.stroke");
    ASSERT_TRUE(strokes::writeStrokeFile(path, exampleLevel3(), {}, {}).ok);
    for (const Case& c : cases) {
        const strokes::WriteResult result = strokes::writeStrokeFile(path, c.level3, c.level2, c.level1);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        EXPECT_EQ(readFile(path), exampleFileBytes()) << c.name;
    }
    EXPECT_TRUE(strokes::writeStrokeFile(path, {}, {}, StrokeSet(2999, small)).ok);
    EXPECT_FALSE(strokes::writeStrokeFile(dir.file("no/such/dir.stroke"), {}, {}, {}).ok);
}

// A bad record still gives up its 8 bytes of point count and colour, and no more; moving on by -3
// points would put the next record in the wrong place. It also uses up a stroke, so the good
// record lands in stroke 1.
TEST(StrokeFile, RecordWithNoPointsIsEightBytesAndLeavesItsStrokeEmpty) {
    RecordingReporter reporter;
    for (const std::int32_t badCount : {0, -3}) {
        reporter.clear();
        std::vector<std::uint8_t> bytes;
        putWord(bytes, 2);         // two records
        putWord(bytes, static_cast<std::uint32_t>(badCount));
        putWord(bytes, 0xFF0000FF);
        putWord(bytes, 1);         // the next record starts right after the colour
        putWord(bytes, 0xFF00FF00);
        putFloat(bytes, 5.0f);
        putFloat(bytes, 6.0f);
        // Without this padding the last float would end exactly at the block's end, which adds a
        // report of its own to the list compared below.
        bytes.resize(64, 0);
        StrokePool pool(10);
        MemoryReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        pool.readStrokeSet(reader);
        EXPECT_TRUE(pool.stroke(0).empty()) << badCount;
        ASSERT_EQ(pool.stroke(1).points.count(), 1) << badCount;
        EXPECT_EQ(pool.stroke(1).points[0].x, 5.0f);
        EXPECT_EQ(pool.stroke(1).points[0].color.value, 0xFF00FF00u);
        // 4 bytes of stroke count, 8 of the bad record, 16 of the good one.
        EXPECT_EQ(reader.position(), 28);
        EXPECT_EQ(reporter.assertMessages(),
                  std::vector<std::string>{"A stroke record of " + std::to_string(badCount) +
                                           " points: a record needs at least one."})
            << badCount;
        EXPECT_NE(reporter.reports()[0].text.find("File : strokes/Stroke.cpp"), std::string::npos);
    }
}

TEST(StrokeFile, ReadStrokeAppendsAndPlaces) {
    RecordingReporter reporter;
    std::vector<std::uint8_t> bytes;
    putWord(bytes, 1);
    putWord(bytes, 0x11223344);
    putFloat(bytes, 1.0f);
    putFloat(bytes, 1.0f);
    bytes.resize(32, 0);
    // Scale 2 and 3, offset 10 and 20: the record's point (1, 1) is stored as (1 * 2 + 10, 1 * 3 +
    // 20) = (12, 23), behind the point added by hand.
    strokes::Stroke s(2.0f, 3.0f, 10.0f, 20.0f);
    s.addPoint({0, 0, 0.5f, surfaces::Color()});
    MemoryReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    s.readStroke(reader);
    ASSERT_EQ(s.points.count(), 2);
    EXPECT_EQ(s.points[1].x, 12.0f);
    EXPECT_EQ(s.points[1].y, 23.0f);
    EXPECT_EQ(s.points[1].z, 0.0f);
    EXPECT_EQ(s.points[1].color.value, 0x11223344u);
    EXPECT_EQ(reporter.count(), 0u);
}

// The point count has to be compared with the bytes left before points are read or room is made
// for them. 0x7FFFFFFF is the hard case: times 8 bytes a point it wraps to -8 in 32 bits, which
// would look as if it fitted into 16.
TEST(StrokeFile, PointCountBeyondTheDataIsReportedAndNotRead) {
    RecordingReporter reporter;
    struct Case {
        std::uint32_t pointCount;
        bool fits;
    };
    // 16 bytes follow the colour: two points fit, three do not.
    for (const Case c : {Case{0x7FFFFFFF, false}, Case{3, false}, Case{2, true}}) {
        reporter.clear();
        std::vector<std::uint8_t> bytes;
        putWord(bytes, c.pointCount);
        putWord(bytes, 0xFF000000);
        bytes.resize(24, 0x40);
        strokes::Stroke s;
        MemoryReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        s.readStroke(reader);
        EXPECT_EQ(s.points.count(), c.fits ? 2 : 0) << c.pointCount;
        EXPECT_EQ(s.points.capacity(), 256);
        if (c.fits) {
            // The last read ends exactly at the end of the block: reported, and the bytes still count.
            EXPECT_EQ(reporter.assertMessages(), std::vector<std::string>{""});
            EXPECT_EQ(s.points[1].y, std::bit_cast<float>(0x40404040u));
        } else {
            EXPECT_EQ(reporter.countAsserts("Stroke record longer than the data left."), 1u) << c.pointCount;
            EXPECT_EQ(reader.position(), 8);
        }
    }
}

// Reading stops after three records of 16 bytes, before a fourth stroke is taken, so the cursor
// stays at 3. The set gets one report, not one for each missing stroke.
TEST(StrokeFile, StrokeCountBeyondTheDataStopsAtTheEnd) {
    RecordingReporter reporter;
    std::vector<std::uint8_t> bytes;
    putWord(bytes, 0x7FFFFFFF);
    for (int i = 0; i < 3; ++i) {
        putWord(bytes, 1);
        putWord(bytes, 0xFF000000);
        putFloat(bytes, float(i));
        putFloat(bytes, 0.0f);
    }
    bytes.resize(bytes.size() + 4, 0);  // a tail too short for a record
    StrokePool pool(10);
    MemoryReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    pool.readStrokeSet(reader);
    EXPECT_EQ(pool.takeCursor(), 3);
    EXPECT_EQ(pool.stroke(2).points[0].x, 2.0f);
    EXPECT_EQ(reporter.countAsserts(
                  "Stroke set longer than the data left: 2147483647 strokes, and the data ends after 3."),
              1u);
    EXPECT_EQ(reporter.count(), 1u);
}

// The third record takes the pool's last stroke and is reported; the fourth is given the same
// stroke and reported again. Stroke 2 therefore ends with two points, x = 2 and x = 3.
TEST(StrokeFile, SetLongerThanThePoolKeepsFillingTheLastStroke) {
    RecordingReporter reporter;
    std::vector<std::uint8_t> bytes;
    putWord(bytes, 4);
    for (int i = 0; i < 4; ++i) {
        putWord(bytes, 1);
        putWord(bytes, 0xFF000000);
        putFloat(bytes, float(i));
        putFloat(bytes, 0.0f);
    }
    bytes.resize(bytes.size() + 8, 0);
    StrokePool pool(3);
    MemoryReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    pool.readStrokeSet(reader);
    EXPECT_EQ(reporter.countAsserts("No strokes left."), 2u);
    ASSERT_EQ(pool.stroke(2).points.count(), 2);
    EXPECT_EQ(pool.stroke(2).points[1].x, 3.0f);
}

}  // namespace

namespace {

// The sets come back in file order, so sets[0] is level 3. The encoder adds no padding: 28, 36 and
// 4 bytes make 68 here, and the decoder wants the buffer used up exactly.
TEST(StrokeFile, StrictDecodingGivesBackWhatWasEncoded) {
    StrokeSet level2;
    level2.push_back(StrokeRecord{surfaces::Color(0x12345678u), {{1.5f, -2.0f}, {511.0f, 255.75f}, {0, 0}}});
    const std::vector<std::uint8_t> bytes = strokes::encodeStrokeFile(exampleLevel3(), level2, {});
    StrokeSet sets[3];
    std::string error;
    ASSERT_TRUE(strokes::decodeStrokeFile(bytes.data(), bytes.size(), sets, &error)) << error;
    ASSERT_EQ(sets[0].size(), 1u);
    EXPECT_EQ(sets[0][0].color.value, 0xFF302010u);
    ASSERT_EQ(sets[1].size(), 1u);
    ASSERT_EQ(sets[1][0].points.size(), 3u);
    EXPECT_EQ(sets[1][0].points[1].y, 255.75f);
    EXPECT_TRUE(sets[2].empty());
}

TEST(StrokeFile, StrictDecodingRefusesAnythingButThreeWholeSets) {
    const std::vector<std::uint8_t> example = exampleFileBytes();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* why;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "level 3: the file ends before the stroke count"});
    // The last 4 bytes are level 1's count of zero: even an empty set needs its count.
    cases.push_back({"two sets", {example.begin(), example.end() - 4}, "level 1: the file ends"});
    std::vector<std::uint8_t> extra = example;
    extra.push_back(0);
    cases.push_back({"a byte more", extra, "1 bytes after the three stroke sets"});
    std::vector<std::uint8_t> negative;
    putWord(negative, 0xFFFFFFFFu);
    cases.push_back({"negative count", negative, "level 3: -1 strokes"});
    std::vector<std::uint8_t> many;
    // No records follow, so the expected message also shows that the limit is checked before
    // records are looked for.
    putWord(many, 3000);
    cases.push_back({"3000 strokes", many, "level 3: 3000 strokes, at most 2999"});
    std::vector<std::uint8_t> noPoints;
    putWord(noPoints, 1);
    putWord(noPoints, 0);
    putWord(noPoints, 0xFF000000u);
    cases.push_back({"no points", noPoints, "stroke 0 has 0 points"});
    std::vector<std::uint8_t> tooMany;
    putWord(tooMany, 1);
    putWord(tooMany, 0x7FFFFFFF);
    putWord(tooMany, 0xFF000000u);
    putFloat(tooMany, 1.0f);
    cases.push_back({"more points than bytes", tooMany, "stroke 0 has 2147483647 points"});
    // Zeros would read as three empty sets with bytes left over; the expected message shows that
    // the size is checked first, and that exactly the block size is already too much.
    std::vector<std::uint8_t> huge(kStrokeBlockSize, 0);
    cases.push_back({"a megabyte", huge, "the player reads at most"});
    for (const Case& c : cases) {
        StrokeSet sets[3];
        std::string error;
        EXPECT_FALSE(strokes::decodeStrokeFile(c.bytes.data(), c.bytes.size(), sets, &error)) << c.what;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
