#include "demo/TitleScene.h"

#include <cmath>

#include "demo/DemoState.h"
#include "demo/DemoTexts.h"
#include "demo/DirectorValues.h"
#include "demo/SoundTable.h"
#include "display/Assertion.h"
#include "font/SplineStroke.h"
#include "font/StrokeFontWriter.h"
#include "strokes/StrokePool.h"
#include "surfaces/RandomSource.h"

namespace demo {

namespace {

constexpr surfaces::Color kBandTop{0x00D62032u};     // dark red
constexpr surfaces::Color kBandBottom{0x00FFFFC8u};  // pale cream
constexpr std::uint8_t kPaintAlpha = 240;
constexpr std::uint32_t kRingGrowthSteps = 55;    // steps 1..54 grow the rays
constexpr std::uint32_t kFinaleAfterSteps = 100;  // ring steps before the finale

// The scene's times, in milliseconds.
constexpr std::uint32_t kRingStepMs = 300;          // the ring timer's step (at most one ring step per frame)
constexpr std::uint32_t kGroupNameAfterMs = 2000;   // scene time before "zalte" is written
constexpr std::uint32_t kTitleAfterMs = 5000;       // scene time before "orvanel o" is written
constexpr std::uint32_t kShakesAfterMs = 3000;      // finale time before the zoom and the first shake
constexpr std::int32_t kShakeGapMs = 1200;          // the k-th shake waits until (k - 1) gaps have passed since
constexpr std::int32_t kShakeGapSpreadMs = 300;     // kShakesAfterMs; each frame's gap is kShakeGapMs minus a
                                                    // random 0 to kShakeGapSpreadMs - 1
constexpr std::uint32_t kFinaleLengthMs = 10000;    // finale time after which the scene has finished

surfaces::Color withAlpha(surfaces::Color c, std::uint8_t alpha) {
    c.setAlpha(alpha);
    return c;
}

void paintStrokes(strokes::StrokePool& pool, surfaces::Brush& brush, float jitter, float wobbleRate,
                  float wobbleBias, float turnRate, const font::SplineClock& clock) {
    pool.rewind();
    while (strokes::Stroke* stroke = pool.nextToDraw()) {
        brush.setColor(withAlpha(stroke->points[0].color, kPaintAlpha), jitter);
        font::drawSplineStroke(brush, *stroke, wobbleRate, wobbleBias, turnRate, clock);
    }
}

}  // namespace

surfaces::Color lerpColor(surfaces::Color a, surfaces::Color b, float t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float byteA = static_cast<float>((a.value >> shift) & 0xFFu);
        const float byteB = static_cast<float>((b.value >> shift) & 0xFFu);
        out |= (static_cast<std::uint32_t>(byteB * t + byteA * (1.0f - t)) & 0xFFu) << shift;
    }
    return surfaces::Color(out);
}

void generateBands(strokes::StrokePool& pool, surfaces::Color a, surfaces::Color b) {
    for (int band = 0; band < 8; ++band) {
        const surfaces::Color color = lerpColor(a, b, static_cast<float>(band) * 0.125f);
        for (int row = -1; row <= 2; ++row) {
            strokes::Stroke* stroke = pool.take();
            stroke->scaleX = stroke->scaleY = 1.0f;
            stroke->offsetX = stroke->offsetY = 0.0f;
            stroke->splineSteps = 16;
            stroke->width = 10.0f;
            surfaces::randomSource().next();  // drawn and discarded: part of the fixed order
            for (int n = 0; n < 8; ++n) {
                const float u = surfaces::signedRandom();
                const float v = surfaces::signedRandom();
                strokes::StrokePoint p;
                p.x = static_cast<float>(64 * (row + n)) + u;
                p.y = static_cast<float>(32 * band) + 12.0f * v;
                p.z = 0.0f;
                p.color = color;
                stroke->addPoint(p);
            }
        }
    }
}

void stepRings(strokes::StrokePool& pool, std::uint32_t& ringStepCount) {
    if (ringStepCount >= kRingGrowthSteps) {
        ++ringStepCount;
        return;
    }
    if (ringStepCount == 0) {
        // 14 strokes at k * 2pi/14, each four copies of one point on a circle of radius 3 about the centre.
        // The angle is summed in single precision, as the count of 14 depends on it.
        for (float a = 0.0f; a < 6.2831854820251465f; a = a + 0.4487989544868469f) {
            strokes::Stroke* stroke = pool.take();
            stroke->scaleX = stroke->scaleY = 1.0f;
            stroke->offsetX = stroke->offsetY = 0.0f;
            stroke->splineSteps = 8;
            stroke->width = 4.0f;
            strokes::StrokePoint p;
            p.x = static_cast<float>(std::sin(static_cast<double>(a))) * 3.0f + 256.0f;
            p.y = static_cast<float>(std::cos(static_cast<double>(a))) * 3.0f + 128.0f;
            p.z = 0.0f;
            p.color = surfaces::Color(0xFF000000u);
            for (int i = 0; i < 4; ++i) stroke->addPoint(p);
        }
    } else {
        pool.rewind();
        while (strokes::Stroke* stroke = pool.nextToDraw()) extendStroke(*stroke);
    }
    ++ringStepCount;
}

void extendStroke(strokes::Stroke& stroke) {
    const int n = stroke.points.count();
    if (n == 0) {
        TESSARY_REPORT("");
        return;
    }
    strokes::StrokePoint last = stroke.points[n - 1];
    const strokes::StrokePoint& first = stroke.points[0];
    const float u = surfaces::signedRandom();
    last.x = last.x + std::fabs(u) * (256.0f - first.x) * 4.0f;
    const float v = surfaces::signedRandom();
    last.y = last.y + std::fabs(v) * (128.0f - first.y) * 4.0f;
    stroke.addPoint(last);
}

void shakePoints(strokes::StrokePool& pool, float amount) {
    pool.rewind();
    while (strokes::Stroke* stroke = pool.nextToDraw()) {
        for (strokes::StrokePoint& p : stroke->points) {
            p.x = p.x + amount * surfaces::signedRandom();
            p.y = p.y + amount * surfaces::signedRandom();
        }
    }
}

void updateTitleScene(DemoState& state, DirectorValues& values, TitleValues& title, SoundCue& sounds) {
    if (!state.bandPool || !state.ringPool) {
        TESSARY_REPORT("");
        return;  // the scene cannot run without its pools
    }
    const platform::FrameClock& clock = *state.clock;
    if (!state.bandPool->anyFilled()) generateBands(*state.bandPool, kBandTop, kBandBottom);

    if (title.ringStepTime == 0 || clock.now - title.ringStepTime > kRingStepMs) {
        stepRings(*state.ringPool, values.ringStepCount);
        title.ringStepTime += kRingStepMs;
    }

    surfaces::RenderPresets& presets = *state.presets;
    surfaces::Brush& brush = *state.brush;
    presets.beginCanvasPainting();
    presets.setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
    presets.usePaintingPreset();
    brush.bind();

    title.splineBaseAngle = title.splineBaseAngle + clock.period * 0.07f;
    const font::SplineClock splineClock{title.splineBaseAngle, values.frameCount};
    paintStrokes(*state.bandPool, brush, 50.0f, 0.015f, 2.5f, 1.0f, splineClock);

    float jitterA = 0.0f;
    float jitterB = 0.0f;
    if (values.ringStepCount > kFinaleAfterSteps) {
        title.finaleTime += clock.delta;
        if (title.finaleTime > kShakesAfterMs) title.titleZoom = title.titleZoom + clock.period * 0.01f;
        const int r = surfaces::randomSource().next();
        // Compared as signed 32-bit values: before kShakesAfterMs the left side is negative.
        const std::int32_t sinceShakes = static_cast<std::int32_t>(title.finaleTime - kShakesAfterMs);
        if (sinceShakes > (kShakeGapMs - r % kShakeGapSpreadMs) * title.shakeCount) {
            ++title.shakeCount;
            jitterA = 0.3f;
            jitterB = 0.2f;
            shakePoints(*state.ringPool, 3.0f);
            shakePoints(*state.bandPool, 2.0f);
            sounds.playSound(kShakeSound);
        }
        if (title.finaleTime > kFinaleLengthMs) values.sceneFinished = true;
    }

    const float u1 = surfaces::signedRandom();
    const float u2 = surfaces::signedRandom();
    presets.setCanvasView(title.splineBaseAngle, jitterA * u2 - 0.4f, jitterB * u1 + 0.6f, title.titleZoom);
    presets.usePaintingPreset();
    paintStrokes(*state.ringPool, brush, 200.0f, 0.05f, 3.5f, 0.14f, splineClock);

    presets.setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
    presets.usePaintingPreset();
    // The texts take the brush's last colour: the jittered black of the last ray.
    if (clock.sceneElapsed > kGroupNameAfterMs) {
        const float u = surfaces::signedRandom();
        state.strokeFont->drawText(kGroupNameText, brush, 310.0f, 160.0f, 5.0f, 4.0f + jitterA * u);
    }
    if (clock.sceneElapsed > kTitleAfterMs) {
        const float u = surfaces::signedRandom();
        state.strokeFont->drawText(kTitleText, brush, 110.0f, 200.0f, 3.0f, 3.0f + jitterB * u);
    }
    state.paintCanvas->endPaint();
}

}  // namespace demo
