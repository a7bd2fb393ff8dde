/*
 * Plays one production to its end and gathers time, draw calls and uploaded bytes per scene.
 * measureRun starts a session on the given driver and steps it frame by frame; a change of scene
 * closes the open entry and starts the next. Figures are differences between readings of one clock
 * and of the device's running counters. toJson then turns the finished list into text.
 */
#include "RunMeasure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "demo/PlayerSession.h"
#include "gfx/GlApi.h"
#include "gfx/GlDevice.h"
#include "gfx/NullDevice.h"

namespace bench_web {

namespace {

// A steady clock never runs backwards, so differences between two readings cannot be negative.
double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Counts {
    std::uint64_t drawCalls = 0;
    std::uint64_t bytes = 0;
};

// The device's counters so far (zero for a device that keeps none).
Counts countsOf(gfx::Device* device) {
    if (auto* null = dynamic_cast<gfx::NullDevice*>(device))
        return {null->counters().drawCalls, null->counters().bytesUploaded};
    if (auto* gl = dynamic_cast<gfx::GlDevice*>(device)) {
        const gfx::GlDeviceStats s = gl->stats();
        return {s.drawCalls, s.bytesUploaded};
    }
    return {};
}

}  // namespace

std::vector<SceneMeasure> measureRun(std::unique_ptr<gfx::Driver> driver, const std::function<void()>& finish,
                                     std::string* error) {
    demo::PlayerSession session(demo::SessionOptions::offline(60));
    std::vector<SceneMeasure> scenes;
    if (const int code = session.start(std::move(driver)); code != 0) {
        if (error) *error = "the run did not start (exit code " + std::to_string(code) + ")";
        return scenes;
    }
    demo::SceneKind current = demo::SceneKind::None;
    double sceneStart = 0.0;
    Counts atStart;
    // Waits before reading the clock, so queued drawing counts towards the scene that issued it
    // and not the next. Counters that stood at 500 at the start and 740 now give 240 draw calls.
    const auto closeScene = [&] {
        if (scenes.empty()) return;
        if (finish) finish();
        const Counts counts = countsOf(session.device());
        SceneMeasure& s = scenes.back();
        s.totalMs = nowMs() - sceneStart;
        s.drawCalls = counts.drawCalls - atStart.drawCalls;
        s.bytesUploaded = counts.bytes - atStart.bytes;
    };
    while (!session.ended()) {
        // Entries follow changes, not kinds: a run going A, B, A yields three entries.
        if (const demo::SceneKind kind = session.currentScene(); kind != current) {
            closeScene();
            current = kind;
            scenes.push_back({demo::sceneName(kind)});
            atStart = countsOf(session.device());
            sceneStart = nowMs();
        }
        // Read after any scene change, so the wait in closeScene stays out of the worst frame.
        const double before = nowMs();
        session.frame();
        SceneMeasure& s = scenes.back();
        s.worstMs = std::max(s.worstMs, nowMs() - before);
        ++s.frames;
    }
    closeScene();
    // The measured scenes are still returned here, so callers must check the error as well as the
    // list.
    if (session.stop() != 0 && error) *error = "the run ended with an error (see the reports)";
    return scenes;
}

void waitForGl() {
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

std::string toJson(const std::vector<SceneMeasure>& scenes) {
    std::string out = "[";
    char line[320];
    for (const SceneMeasure& s : scenes) {
        // The opening bracket makes the size 1, so only the first scene goes without a comma.
        std::snprintf(line, sizeof line,
                      "%s{\"scene\":\"%s\",\"frames\":%llu,\"totalMs\":%.3f,\"worstMs\":%.3f,\"drawCalls\":%llu,"
                      "\"bytesUploaded\":%llu}",
                      out.size() > 1 ? "," : "", s.scene.c_str(), static_cast<unsigned long long>(s.frames), s.totalMs,
                      s.worstMs, static_cast<unsigned long long>(s.drawCalls),
                      static_cast<unsigned long long>(s.bytesUploaded));
        out += line;
    }
    return out + "]";
}

}  // namespace bench_web
