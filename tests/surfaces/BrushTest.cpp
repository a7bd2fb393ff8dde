/*
 * Checks a brush through the calls and buffer bytes that a recording device keeps. A brush holds
 * four vertices in order round the quad and copies them into its vertex buffer in triangle-strip
 * order, so the tests compare both sides. The jitter tests predict results from the random
 * generator's state, either by copying it or by building a state whose next draw is known. The
 * rest fix the order of device calls and what happens when the buffer cannot be made or locked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "gfx/RecordingDevice.h"
#include "support/RecordingDisplay.h"
#include "surfaces/Brush.h"
#include "support/CaseNames.h"

namespace {

using surfaces::Brush;
using surfaces::Color;
using surfaces::RandomSource;

// The vertices as they sit in the device's buffer (strip order).
std::vector<gfx::Vertex> bufferVertices(gfx::RecordingDevice& device, gfx::VertexBufferId buffer) {
    const std::vector<std::uint8_t> bytes = device.vertexBufferBytes(buffer);
    std::vector<gfx::Vertex> out(bytes.size() / sizeof(gfx::Vertex));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(gfx::Vertex));
    return out;
}

bool sameVertex(const gfx::Vertex& a, const gfx::Vertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A source whose next draw is `r`: the state that the step maps onto r << 16.
RandomSource sourceDrawingNext(int r) {
    // Inverse of the odd multiplier modulo 2^32 (Newton's iteration doubles the correct bits each step).
    std::uint32_t inverse = 214013u;
    // An odd number times itself is 1 modulo 8, so the starting guess has 3 correct bits; the
    // steps give 6, 12, 24, then 48, which covers all 32 bits with one step to spare.
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    RandomSource source;
    // Runs the generator's step, state * 214013 + 2531011, backwards: the addition is undone first
    // and the multiplication second. Unsigned arithmetic wraps, so r = 0 works too.
    source.state = (static_cast<std::uint32_t>(r) << 16) - 2531011u;
    source.state *= inverse;
    return source;
}

struct BrushTest : ::testing::Test {
    testing_support::RecordingDisplay display;
    gfx::RecordingDevice& device = display.device();
};

TEST_F(BrushTest, ConstructionMakesTheBufferAndFillsItInStripOrder) {
    Brush brush(device);
    const std::vector<std::string> expected = {"createVertexBuffer(128, 8, 578)", "lock(1)", "unlock(1)"};
    EXPECT_EQ(device.callStrings(), expected);
    ASSERT_NE(brush.vertexBuffer(), gfx::VertexBufferId::None);
    EXPECT_EQ(&brush.device(), &device);

    struct Corner {
        float x, y, tu, tv;
    };
    const Corner quadOrder[4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        const gfx::Vertex& v = brush.vertex(i);
        EXPECT_EQ(v.x, quadOrder[i].x) << i;
        EXPECT_EQ(v.y, quadOrder[i].y) << i;
        EXPECT_EQ(v.z, 0.0f) << i;
        EXPECT_EQ(v.diffuse, 0xFFFFFFFFu) << i;
        EXPECT_EQ(v.tu0, quadOrder[i].tu) << i;
        EXPECT_EQ(v.tv0, quadOrder[i].tv) << i;
        EXPECT_EQ(v.tu1, v.tu0) << i;
        EXPECT_EQ(v.tv1, v.tv0) << i;
    }
    const std::vector<gfx::Vertex> buffer = bufferVertices(device, brush.vertexBuffer());
    ASSERT_EQ(buffer.size(), 4u);
    // The strip's triangles are slots 0, 1, 2 and 1, 2, 3, so the two bottom corners swap places
    // compared with the order round the quad.
    const int stripOrder[4] = {0, 1, 3, 2};  // top-left, top-right, bottom-left, bottom-right
    for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(sameVertex(buffer[slot], brush.vertex(stripOrder[slot]))) << slot;
}

TEST_F(BrushTest, PlainColourSetsEveryCornerAndDrawsNoRandomNumbers) {
    Brush brush(device);
    device.clearCalls();
    // With zero jitter the shared generator must stay where it was, or later random results would
    // shift.
    const std::uint32_t stateBefore = surfaces::randomSource().state;
    brush.setColor(Color(0x80123456u), 0.0f);
    EXPECT_EQ(surfaces::randomSource().state, stateBefore);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(brush.vertex(i).diffuse, 0x80123456u);
    for (const gfx::Vertex& v : bufferVertices(device, brush.vertexBuffer())) EXPECT_EQ(v.diffuse, 0x80123456u);
    EXPECT_EQ(device.callStrings(), (std::vector<std::string>{"lock(1)", "unlock(1)"}));
}

TEST_F(BrushTest, JitteredColourDrawsTwelveNumbersCornerByCornerAndKeepsStripOrder) {
    Brush brush(device);
    const Color color = Color::fromBytes(120, 60, 200, 0x7F);
    // A copy, so predicting the colours here does not advance the shared generator. Three channels
    // for each of four corners make twelve draws, taken in quad order, not strip order.
    RandomSource expectedSource = surfaces::randomSource();
    brush.setColor(color, 90.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(brush.vertex(i).diffuse, jitterColor(color, 90.0f, expectedSource).value) << i;
    EXPECT_EQ(surfaces::randomSource().state, expectedSource.state);  // exactly twelve draws

    const std::vector<gfx::Vertex> buffer = bufferVertices(device, brush.vertexBuffer());
    EXPECT_EQ(buffer[0].diffuse, brush.vertex(0).diffuse);
    EXPECT_EQ(buffer[1].diffuse, brush.vertex(1).diffuse);
    EXPECT_EQ(buffer[2].diffuse, brush.vertex(3).diffuse);
    EXPECT_EQ(buffer[3].diffuse, brush.vertex(2).diffuse);
    EXPECT_EQ(buffer[2].x, -1.0f);  // bottom-left sits third in the strip
    EXPECT_EQ(buffer[2].y, -1.0f);
}

// One red value, one draw and the result. The channel becomes channel + jitter * (r - 16384) /
// 65536, cut to a whole number and clamped to 0..255: for r = 0 and jitter 100, 200 - 25 = 175.
struct JitterCase {
    const char* name;
    int r;
    std::uint8_t channel;
    float jitter;
    std::uint8_t expected;
};

void PrintTo(const JitterCase& c, std::ostream* out) { *out << c.name; }

class JitterChannel : public ::testing::TestWithParam<JitterCase> {};

TEST_P(JitterChannel, RedIsVariedByTheFirstDraw) {
    const JitterCase& c = GetParam();
    RandomSource source = sourceDrawingNext(c.r);
    // Draws from a temporary copy to prove the prepared state, leaving source untouched for
    // jitterColor.
    ASSERT_EQ(RandomSource(source).next(), c.r);
    const Color out = surfaces::jitterColor(Color::fromBytes(c.channel, 0, 0, 0xFF), c.jitter, source);
    EXPECT_EQ(out.red(), c.expected);
}

// NegativeJitterFlips works out as -1000 * (16000 - 16384) / 65536 = 5.86, cut to 5. ClampedAt255
// would reach about 270 and ClampedAt0 would reach -15. With jitter 65536 one step of the draw
// moves the channel by exactly 1.
INSTANTIATE_TEST_SUITE_P(Table, JitterChannel,
                         ::testing::Values(JitterCase{"MiddleDrawLeavesIt", 16384, 200, 100.0f, 200},
                                           JitterCase{"LowestDrawLowersByAQuarter", 0, 200, 100.0f, 175},
                                           JitterCase{"HighestDrawTruncates", 32767, 200, 100.0f, 224},  // +24.998
                                           JitterCase{"ClampedAt255", 32767, 250, 80.0f, 255},
                                           JitterCase{"ClampedAt0", 0, 5, 80.0f, 0},
                                           JitterCase{"ExactlyMinusOne", 16383, 10, 65536.0f, 9},
                                           JitterCase{"ExactlyPlusOne", 16385, 10, 65536.0f, 11},
                                           JitterCase{"NegativeJitterFlips", 16000, 0, -1000.0f, 5},
                                           JitterCase{"NotANumberGivesZero", 20000, 90,
                                                      std::numeric_limits<float>::quiet_NaN(), 0}),
                         testing_support::CaseName());

TEST(JitterColor, VariesRedGreenBlueInThatOrderAndKeepsAlpha) {
    RandomSource source = sourceDrawingNext(32767);  // red gets the largest raise
    // The probe repeats the draws on its own copy: red's is discarded, then green's and blue's are
    // kept. Equal states at the end show that jitterColor took three draws and none for alpha.
    RandomSource probe = source;
    probe.next();
    const int greenDraw = probe.next();
    const int blueDraw = probe.next();
    const Color out = surfaces::jitterColor(Color::fromBytes(100, 100, 100, 0x33), 100.0f, source);
    EXPECT_EQ(out.red(), 124);
    EXPECT_EQ(out.green(), static_cast<int>(100 + 100.0 * (greenDraw - 16384) / 65536.0));
    EXPECT_EQ(out.blue(), static_cast<int>(100 + 100.0 * (blueDraw - 16384) / 65536.0));
    EXPECT_EQ(out.alpha(), 0x33);
    EXPECT_EQ(source.state, probe.state);
}

TEST_F(BrushTest, BindAndDrawSendTheFixedSequence) {
    Brush brush(device);
    device.clearCalls();
    brush.bind();
    brush.draw();
    brush.drawAt(gfx::translationMatrix(3.0f, 4.0f, 0.0f));
    const std::vector<std::string> expected = {"setStreamSource(0, 1, 0, 32)", "setFvf(578)", "drawPrimitive(5, 0, 2)",
                                               "setTransform(256)", "drawPrimitive(5, 0, 2)"};
    EXPECT_EQ(device.callStrings(), expected);
    // Entry 3 is the setTransform of drawAt, and row 3 of the matrix holds the translation. draw()
    // alone sends no transform, so it uses the world matrix already set.
    EXPECT_EQ(device.calls()[3].matrix.m[3][0], 3.0f);  // the stamp's world transform comes before its draw
}

TEST_F(BrushTest, BufferThatCannotBeMadeIsNeverLocked) {
    device.failCall("createVertexBuffer");
    Brush brush(device);
    // Both the constructor and setColor would refresh the buffer, so this covers both paths with
    // no buffer to lock.
    brush.setColor(Color(0xFF00FF00u), 30.0f);
    EXPECT_EQ(brush.vertexBuffer(), gfx::VertexBufferId::None);
    EXPECT_EQ(device.count("lock"), 0u);
    EXPECT_EQ(device.count("unlock"), 0u);
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(BrushTest, BufferThatCannotBeLockedIsNotWrittenNorUnlocked) {
    Brush brush(device);
    brush.setColor(Color(0xFF112233u), 0.0f);
    device.clearCalls();
    device.failCall("lock");
    // The brush's own vertices take the new colour even though the lock fails; the buffer keeps
    // the old one until an update gets its lock.
    brush.setColor(Color(0xFF445566u), 0.0f);
    EXPECT_EQ(device.callStrings(), (std::vector<std::string>{"lock(1)"}));
    for (const gfx::Vertex& v : bufferVertices(device, brush.vertexBuffer())) EXPECT_EQ(v.diffuse, 0xFF112233u);
    EXPECT_EQ(brush.vertex(0).diffuse, 0xFF445566u);  // the next successful update carries it
    brush.updateVertexBuffer();
    for (const gfx::Vertex& v : bufferVertices(device, brush.vertexBuffer())) EXPECT_EQ(v.diffuse, 0xFF445566u);
}

TEST_F(BrushTest, DestructionGivesTheBufferBack) {
    {
        Brush brush(device);
        device.clearCalls();
    }
    EXPECT_EQ(device.callStrings(), (std::vector<std::string>{"releaseVertexBuffer(1)"}));
    EXPECT_EQ(device.liveObjects(), 0u);
}

}  // namespace
