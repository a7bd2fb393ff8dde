#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "DemoTestSupport.h"
#include "demo/PlayerSession.h"
#include "display/Display.h"
#include "gfx/GlDriver.h"
#include "gfx/SoftDriver.h"
#include "support/DeviceDisplay.h"
#include "support/GlContext.h"

namespace {

using demo::SceneKind;
using testing_support::DeviceKind;

// Mean of the red, green and blue levels of a BGRA image.
double meanLevel(const std::vector<std::uint8_t>& bgra) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) sum += bgra[i] + bgra[i + 1] + bgra[i + 2];
    return bgra.empty() ? 0.0 : sum / (static_cast<double>(bgra.size()) / 4.0 * 3.0);
}

struct Played {
    std::map<SceneKind, std::vector<std::uint8_t>> lastFrames;  // the last frame of each scene, 1024 x 768 BGRA
    double paperLevel = 0.0;
    std::size_t reports = 0;
};

// The fixture production on one device at 10 frames a second (a short run), keeping the last frame of each
// scene (and writing it to the build directory as a PNG to look at).
Played play(DeviceKind kind) {
    Played played;
    testing_support::WorkingDirectory cwd(demo_testing::fixtureDir());
    testing_support::RecordingReporter reporter;
    std::string error;
    auto window = testing_support::hiddenWindow(&error, 1024, 768, kind == DeviceKind::Gl);
    EXPECT_TRUE(window) << error;
    if (!window) return played;
    demo::SessionOptions options;
    options.soundOutput = sound::OutputMode::Offline;
    options.virtualFps = 10;
    demo::PlayerSession session(options);
    std::unique_ptr<gfx::Driver> driver;
    if (kind == DeviceKind::Gl)
        driver = std::make_unique<gfx::GlDriver>(window->sdl());
    else
        driver = std::make_unique<gfx::SoftDriver>(window->sdl());
    EXPECT_EQ(session.start(std::move(driver)), 0);
    if (!display::Display::hasDevice()) return played;
    gfx::Device& device = *display::Display::getDevice();

    std::uint32_t paperWidth = 0;
    played.paperLevel =
        meanLevel(testing_support::readTexture(device, session.demo()->state()->paperTexture.id, &paperWidth));
    EXPECT_GT(paperWidth, 0u);
    while (!session.ended() && session.presentedFrames() < 5000) {
        const SceneKind before = session.currentScene();
        const bool last = session.demo()->values().fadeLevel >= 250;
        session.frame();
        if (session.currentScene() == before && !session.ended() && !last) continue;
        // The frame just presented ended a scene (or is the last bright frame of the fade).
        played.lastFrames[before] = testing_support::readBackBuffer(device);
        testing_support::writePng(std::string(TESSARY_BINARY_DIR) + "/frame-" + demo::sceneName(before) + "-" +
                                      testing_support::deviceName(kind) + ".png",
                                  played.lastFrames[before], 1024, 768);
        if (before == SceneKind::ClosingSequence) break;
    }
    EXPECT_EQ(session.stop(), 0);
    played.reports = reporter.count();
    return played;
}

// A whole run through each device: the sanitizer pass leaves it out (see test.sh). The GL device draws on
// llvmpipe; the CPU device must agree with it within 2 levels per channel on the last frame of every scene.
TEST(WholeRunRendering, BothDevicesPaintEverySceneAndAgreeOnItsLastFrame) {
    std::map<DeviceKind, Played> runs;
    for (DeviceKind kind : {DeviceKind::Gl, DeviceKind::Cpu}) {
        runs[kind] = play(kind);
        const Played& p = runs[kind];
        EXPECT_EQ(p.reports, 0u) << testing_support::deviceName(kind);
        EXPECT_EQ(p.lastFrames.size(), 4u) << testing_support::deviceName(kind);
        for (const auto& [scene, frame] : p.lastFrames) {
            if (scene == SceneKind::ClosingSequence) continue;  // fading out
            // The composite darkens the paper wherever paint lies (by colour: dark and mid tones the most), so a
            // painted frame is darker on average than the paper alone.
            EXPECT_LT(meanLevel(frame), p.paperLevel - 6.0)
                << testing_support::deviceName(kind) << ", " << demo::sceneName(scene) << " left almost no paint";
            EXPECT_GT(meanLevel(frame), 60.0) << testing_support::deviceName(kind) << ": the paper still shows through";
        }
    }
    for (const auto& [scene, gl] : runs[DeviceKind::Gl].lastFrames) {
        const auto cpu = runs[DeviceKind::Cpu].lastFrames.find(scene);
        ASSERT_NE(cpu, runs[DeviceKind::Cpu].lastFrames.end()) << demo::sceneName(scene);
        ASSERT_EQ(cpu->second.size(), gl.size());
        int largest = 0;
        double squares = 0.0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < gl.size(); ++i) {
            const int d = std::abs(int(gl[i]) - int(cpu->second[i]));
            largest = std::max(largest, d);
            differing += d != 0;
            if (i % 4 != 3) squares += double(d) * d;  // the colour the viewer sees
        }
        const double mse = squares / (gl.size() / 4 * 3);
        const double psnr = mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
        std::printf("%-16s largest difference %d, %zu channel values differ, PSNR %.2f dB\n", demo::sceneName(scene),
                    largest, differing, psnr);
        RecordProperty(std::string(demo::sceneName(scene)) + "_largest", largest);
        RecordProperty(std::string(demo::sceneName(scene)) + "_psnr_dB_x100",
                       std::isinf(psnr) ? 99999 : static_cast<int>(psnr * 100));
        EXPECT_LE(largest, 2) << demo::sceneName(scene);
    }
}

}  // namespace
