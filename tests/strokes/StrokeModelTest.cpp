/*
 * Pins down the containers under stroke playback and who owns what in them. Vector decides when
 * storage grows, Pointer deletes the object it owns, Stroke applies scale and offset as a point is
 * added, and StrokePool hands out strokes with one cursor and walks the filled ones with another.
 * The capacities expected of strokes follow from Vector's doubling, and clearing a pool drops the
 * points but keeps storage and placement.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "strokes/Pointer.h"
#include "strokes/Stroke.h"
#include "strokes/StrokePool.h"
#include "strokes/Vector.h"
#include "support/RecordingReporter.h"

namespace {

using strokes::Pointer;
using strokes::Stroke;
using strokes::StrokePoint;
using strokes::StrokePool;
using strokes::Vector;
using testing_support::RecordingReporter;

StrokePoint point(float x, float y, float z = 0.0f, std::uint32_t color = 0xFF000000u) {
    StrokePoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.color = surfaces::Color(color);
    return p;
}

TEST(Vector, StartsWithTenSlotsAndDoublesOnTheEleventh) {
    Vector<int> v;
    EXPECT_EQ(v.capacity(), 10);
    EXPECT_EQ(v.count(), 0);
    EXPECT_EQ(v.growBy(), 0);
    for (int i = 0; i < 10; ++i) v.pushBack(i);
    EXPECT_EQ(v.capacity(), 10);
    v.pushBack(10);
    EXPECT_EQ(v.capacity(), 20);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(v[i], i);
}

// Growth takes the larger of twice the capacity and the request, starting from 10: 15 gives 20, 21
// gives 21. A request within the capacity, such as 5, changes nothing.
TEST(Vector, ReserveGivesTheRequestWhenDoublingIsNotEnough) {
    struct Case {
        int request;
        int capacity;
    };
    for (const Case& c : {Case{256, 256}, Case{15, 20}, Case{20, 20}, Case{21, 21}, Case{5, 10}}) {
        Vector<int> v;
        v.reserve(c.request);
        EXPECT_EQ(v.capacity(), c.capacity) << "reserve(" << c.request << ")";
    }
}

// Thirty items take the capacity from 10 through 20 to 40. Clearing resets the count alone, so the
// next item goes into the same memory.
TEST(Vector, ClearKeepsStorage) {
    Vector<int> v;
    for (int i = 0; i < 30; ++i) v.pushBack(i);
    const int* storage = v.data();
    v.clear();
    EXPECT_EQ(v.count(), 0);
    EXPECT_EQ(v.capacity(), 40);
    v.pushBack(7);
    EXPECT_EQ(v.data(), storage);
}

struct Counted {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() { ++*deaths_; }
    int* deaths_;
};

// The storage moves twice, at the 11th and the 21st item. Each move must pass ownership to the new
// slots: if the old ones still owned their objects when destroyed, the count would rise and the
// new slots would point to deleted objects.
TEST(Vector, GrowingHandsPointerObjectsOverWithoutDeletingThem) {
    int deaths = 0;
    std::vector<Counted*> made;
    {
        Vector<Pointer<Counted>> v;
        for (int i = 0; i < 25; ++i) {
            made.push_back(new Counted(&deaths));
            v.pushBack(Pointer<Counted>(made.back()));
        }
        EXPECT_EQ(v.capacity(), 40);
        EXPECT_EQ(deaths, 0);
        for (int i = 0; i < 25; ++i) EXPECT_EQ(v[i].get(), made[i]);
    }
    EXPECT_EQ(deaths, 25);
}

// Assigning the pointer already held has to be noticed before the delete, or p would keep a
// deleted object.
TEST(Pointer, AssigningAnotherObjectDeletesTheOldOneButNotTheSame) {
    int deaths = 0;
    Pointer<Counted> p(new Counted(&deaths));
    Counted* same = p.get();
    p = same;
    EXPECT_EQ(deaths, 0);
    p = new Counted(&deaths);
    EXPECT_EQ(deaths, 1);
    p.reset();
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(p);
}

TEST(Stroke, HoldsTwoHundredFiftySixPointsThenDoubles) {
    Stroke s;
    EXPECT_EQ(s.points.capacity(), 256);
    EXPECT_TRUE(s.empty());
    for (int i = 0; i < 256; ++i) s.addPoint(point(float(i), 0));
    EXPECT_EQ(s.points.capacity(), 256);
    s.addPoint(point(256, 0));
    EXPECT_EQ(s.points.capacity(), 512);
    EXPECT_EQ(s.points.count(), 257);
    EXPECT_EQ(s.points[200].x, 200.0f);
}

// The copy grows 10, 20, 40 to hold 30 points, although its source started with 256 slots.
TEST(Stroke, CopyGrowsFromTenAndSharesNothing) {
    Stroke source(2.0f, 3.0f, 1.0f, 1.0f);
    source.width = 10.0f;
    source.splineSteps = 16;
    for (int i = 0; i < 30; ++i) source.addPoint(point(float(i), 1));
    Stroke copy(source);
    EXPECT_EQ(copy.points.capacity(), 40);
    EXPECT_EQ(copy.points.count(), 30);
    EXPECT_EQ(copy.scaleX, 2.0f);
    EXPECT_EQ(copy.offsetY, 1.0f);
    EXPECT_EQ(copy.width, 10.0f);
    EXPECT_EQ(copy.splineSteps, 16);
    // Points are copied as they are stored, not placed a second time.
    EXPECT_EQ(copy.points[29].x, source.points[29].x);
    copy.points[0].x = -5.0f;
    copy.addPoint(point(0, 0));
    // Stored as 0 * 2 + 1 = 1 when added; the write to the copy must not reach it.
    EXPECT_EQ(source.points[0].x, 1.0f);
    EXPECT_EQ(source.points.count(), 30);
}

TEST(Stroke, AddPointPlacesAndKeepsZAndColour) {
    Stroke s(2.0f, 3.0f, 10.0f, 20.0f);
    s.addPoint(point(1, 1, 0.5f, 0x80112233u));
    ASSERT_EQ(s.points.count(), 1);
    EXPECT_EQ(s.points[0].x, 12.0f);
    EXPECT_EQ(s.points[0].y, 23.0f);
    EXPECT_EQ(s.points[0].z, 0.5f);
    EXPECT_EQ(s.points[0].color.value, 0x80112233u);
}

TEST(Stroke, AddPointRoundsTheProductBeforeAddingTheOffset) {
    // 0.1f * 7 rounded to float, plus 0.001f, rounded again: one rounding (or a fused multiply-add) would give
    // 0.701000035 instead.
    Stroke s(0.1f, 1.0f, 0.001f, 0.0f);
    s.addPoint(point(7, 0));
    EXPECT_EQ(s.points[0].x, 0x1.66e978p-1f);
}

TEST(StrokePoint, DefaultsToOpaqueBlack) {
    StrokePoint p;
    EXPECT_EQ(p.color.value, 0xFF000000u);
}

// The report comes with the last stroke itself, the third of three, not with the first request
// that finds none. To take n strokes without a report, a pool needs n + 1.
TEST(StrokePool, ReportsWhenTheLastStrokeIsTakenAndStillHandsItOut) {
    RecordingReporter reporter;
    StrokePool pool(3);
    EXPECT_EQ(pool.take(), &pool.stroke(0));
    EXPECT_EQ(pool.take(), &pool.stroke(1));
    EXPECT_EQ(reporter.count(), 0u);
    EXPECT_EQ(pool.take(), &pool.stroke(2));
    EXPECT_EQ(reporter.countAsserts("No strokes left."), 1u);
    EXPECT_EQ(reporter.reports()[0].caption, "Assert");
    EXPECT_NE(reporter.reports()[0].text.find("File : strokes/StrokePool.cpp"), std::string::npos);
}

// Past the end the last stroke is handed out again and the cursor stays at the pool's size, so the
// caller shares that stroke with an earlier one. A pool of size 0 has none to repeat and returns
// null.
TEST(StrokePool, TakingPastTheEndReportsAndStaysInsideThePool) {
    RecordingReporter reporter;
    StrokePool pool(2);
    pool.take();
    pool.take();
    reporter.clear();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.take(), &pool.stroke(1));
    EXPECT_EQ(reporter.countAsserts("No strokes left."), 3u);
    EXPECT_EQ(pool.takeCursor(), 2);

    StrokePool none(0);
    EXPECT_EQ(none.take(), nullptr);
}

// The draw cursor stops one past the stroke returned: 3 after stroke 2, 5 after stroke 4. It then
// stays at the size, giving null until rewind. The strokes are found although they were not taken,
// since drawing looks at points and not at the take cursor.
TEST(StrokePool, NextToDrawSkipsEmptyStrokes) {
    StrokePool pool(5);
    pool.stroke(2).addPoint(point(1, 1));
    pool.stroke(4).addPoint(point(2, 2));
    pool.rewind();
    EXPECT_EQ(pool.nextToDraw(), &pool.stroke(2));
    EXPECT_EQ(pool.iterCursor(), 3);
    EXPECT_EQ(pool.nextToDraw(), &pool.stroke(4));
    EXPECT_EQ(pool.iterCursor(), 5);
    EXPECT_EQ(pool.nextToDraw(), nullptr);
    EXPECT_EQ(pool.iterCursor(), 5);
    pool.rewind();
    EXPECT_EQ(pool.nextToDraw(), &pool.stroke(2));
}

TEST(StrokePool, NextToDrawOnAnEmptyPoolEndsAtSize) {
    StrokePool pool(4);
    EXPECT_EQ(pool.nextToDraw(), nullptr);
    EXPECT_EQ(pool.iterCursor(), 4);
    EXPECT_FALSE(pool.anyFilled());
}

TEST(StrokePool, ClearEmptiesButKeepsPlacementAndStorage) {
    RecordingReporter reporter;
    StrokePool pool(3);
    Stroke* s = pool.take();
    s->scaleX = 4.0f;
    s->offsetY = 9.0f;
    s->width = 10.0f;
    s->splineSteps = 16;
    // 300 points double the 256 slots to 512, a capacity that must still be there after the clear.
    for (int i = 0; i < 300; ++i) s->addPoint(point(1, 1));
    EXPECT_TRUE(pool.anyFilled());
    pool.clear();
    EXPECT_FALSE(pool.anyFilled());
    EXPECT_EQ(pool.takeCursor(), 0);
    EXPECT_EQ(s->scaleX, 4.0f);
    EXPECT_EQ(s->offsetY, 9.0f);
    EXPECT_EQ(s->width, 10.0f);
    EXPECT_EQ(s->splineSteps, 16);
    EXPECT_EQ(s->points.capacity(), 512);
    EXPECT_EQ(pool.take(), s);
}

}  // namespace
