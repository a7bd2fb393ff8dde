#pragma once
// What the web player's benchmark measures, written once and built twice: into the benchmark page (WebAssembly,
// bench/web/BenchPage.cpp) and into the native program beside it (bench/web_player.cpp), so that both sides
// time the same code the same way in one run (bench/web/run.mjs).
//
// One measure: a whole run of the production in the working directory, as `tessary --fps 60` plays it (the
// player session on its virtual clock, the sound offline), on the device the given driver makes, and per
// scene: its frames, the wall time of each frame (the director, strokes, batching and every device call, and
// whatever the device does at once), and the scene's total once the device's queued work is done (`finish`:
// waitForGl for a GL device, whose drawing otherwise runs behind the calls), and what the device was handed
// (draw calls, bytes uploaded). On the null device (gfx/NullDevice.h) that is the player's own work per frame,
// without any drawing; on a GL device, its frame rate.
//
// How it fails: an empty list, with the reason in `error`, when the run cannot start.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Driver.h"

namespace bench_web {

struct SceneMeasure {
    std::string scene;
    std::uint64_t frames = 0;
    double totalMs = 0.0;   // the scene's frames, and the device's queued work, start to end
    double worstMs = 0.0;   // the longest frame (its calls; a GL device's drawing may still be queued)
    std::uint64_t drawCalls = 0;
    std::uint64_t bytesUploaded = 0;
};

// Runs the production to its end on `driver`'s device; `finish` (may be empty) waits for the device's queued work.
std::vector<SceneMeasure> measureRun(std::unique_ptr<gfx::Driver> driver, const std::function<void()>& finish,
                                     std::string* error);
// Waits until the current GL context has done all it was asked (a one-pixel read-back: WebGL's finish() does
// not wait in every browser, a read-back must).
void waitForGl();
// [{"scene":..., "frames":..., "totalMs":..., "worstMs":..., "drawCalls":..., "bytesUploaded":...}, ...]
std::string toJson(const std::vector<SceneMeasure>& scenes);

}  // namespace bench_web
