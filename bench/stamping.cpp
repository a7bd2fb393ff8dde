// Stamping throughput of both devices side by side: brush quads painted into a 512 x 256 render target with
// the painting state (diffuse over texture by vertex alpha, alpha blending, a soft round 64 x 64 brush), as
// layer painting does it: a world transform per stamp (scale, rotate, translate) under the canvas view, a new
// colour every stroke. Batched (the devices' normal way) against one draw per stamp. Each iteration waits
// for the pixels (glFinish on the GL device, finish on the CPU device), so the rasteriser's work (llvmpipe's
// threads where there is no GPU, the stamp core's workers) is inside the measured time. The CPU device also
// reports its stamp rate as a multiple of the GL device's in the same run (x_gl).
//
// Threads: every CPU the process may use (run it under taskset to use fewer); llvmpipe is told the same
// number (LP_NUM_THREADS) unless it is set already.
//
// Run headless: SDL_VIDEODRIVER=offscreen ./bench_stamping

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Driver.h"
#include "gfx/GlDevice.h"
#include "gfx/SdlGlWindow.h"
#include "gfx/SoftDevice.h"
#include "platform/Window.h"
#include "raster/Renderer.h"

#include "DeviceBench.h"

namespace {

constexpr int kStampsPerIteration = 2000;
constexpr int kStampsPerStroke = 20;  // a new vertex colour this often

struct Rig {
    bool cpu = false;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::SdlGlWindow> presentTo;  // declared before the device: it outlives it
    std::unique_ptr<gfx::BatchingDevice> device;
    gfx::GlDevice* gl = nullptr;       // device, when it is the GL one
    gfx::SoftDevice* soft = nullptr;   // device, when it is the CPU one
    gfx::TextureId brush = gfx::TextureId::None;
    gfx::TextureId canvas = gfx::TextureId::None;
    gfx::SurfaceId canvasSurface = gfx::SurfaceId::None;
    gfx::RenderToSurfaceId pass = gfx::RenderToSurfaceId::None;
    gfx::VertexBufferId quad = gfx::VertexBufferId::None;
    std::string error;

    bool open() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowOptions options;
        options.title = "stamping";
        options.hidden = true;
        options.width = static_cast<int>(gfx::kScreenMode.width);
        options.height = static_cast<int>(gfx::kScreenMode.height);
        options.openGl = !cpu;
        window = platform::Window::create(options, &error);
        if (!window) return false;
        if (cpu) {
            auto made = gfx::SoftDevice::create(window->sdl(), 1024, 768, gfx::SoftDeviceOptions{}, &error);
            soft = made.get();
            device = std::move(made);
        } else {
            presentTo = std::make_unique<gfx::SdlGlWindow>(window->sdl());
            auto made = gfx::GlDevice::create(presentTo.get(), 1024, 768, &error);
            gl = made.get();
            device = std::move(made);
        }
        if (!device) return false;

        // The brush: white with a soft round alpha, written as a file and loaded the way the player loads its own.
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
                const double a = d >= 1.0 ? 0.0 : 0.5 + 0.5 * std::cos(d * M_PI);
                rgba.insert(rgba.end(), {255, 255, 255, static_cast<std::uint8_t>(a * 255.0 + 0.5)});
            }
        const std::string path = "/tmp/tessary-bench-brush-" + std::to_string(getpid()) + ".png";
        stbi_write_png(path.c_str(), 64, 64, 4, rgba.data(), 64 * 4);
        const gfx::Result loaded = device->createTextureFromFile(path.c_str(), &brush);
        std::remove(path.c_str());
        if (gfx::failed(loaded)) {
            error = "brush texture";
            return false;
        }
        device->createTexture(512, 256, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &canvas);
        device->getSurfaceLevel(canvas, 0, &canvasSurface);
        device->createRenderToSurface(512, 256, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &pass);
        device->createVertexBuffer(128, gfx::usage::WriteOnly, gfx::fvf::Brush, &quad);
        setColor(0xFFFFFFFFu);
        return true;
    }

    void setColor(gfx::ColorWord color) {
        const gfx::Vertex v[4] = {{-1.0f, 1.0f, 0.0f, color, 0.0f, 0.0f, 0.0f, 0.0f},
                                  {1.0f, 1.0f, 0.0f, color, 1.0f, 0.0f, 1.0f, 0.0f},
                                  {-1.0f, -1.0f, 0.0f, color, 0.0f, 1.0f, 0.0f, 1.0f},
                                  {1.0f, -1.0f, 0.0f, color, 1.0f, 1.0f, 1.0f, 1.0f}};
        void* data = nullptr;
        if (gfx::succeeded(device->lock(quad, &data))) {
            std::memcpy(data, v, sizeof v);
            device->unlock(quad);
        }
    }

    // Waits until every queued stamp is in the canvas.
    void finish() {
        if (gl)
            glFinish();
        else
            soft->finish();
    }

    void close() {
        if (!device) return;
        device->release(quad);
        device->release(pass);
        device->release(canvasSurface);
        device->release(canvas);
        device->release(brush);
        device.reset();
        gl = nullptr;
        soft = nullptr;
        window.reset();
    }
};

// CPU time of the whole process (every llvmpipe thread included), in seconds: a figure that other load on the
// machine disturbs less than wall-clock time.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Rig& rig(bool cpu) {
    static Rig rigs[2];
    rigs[cpu ? 1 : 0].cpu = cpu;
    return rigs[cpu ? 1 : 0];
}

// The GL device's stamp rate per stamp size and batching, for the CPU device's ratio.
std::map<std::pair<long, long>, double> glStampsPerSecond;

struct Stamp {
    float x, y, angle;
    gfx::ColorWord color;
};

// Random stamps over the canvas, from the player's own linear congruential sequence (fixed seed).
std::vector<Stamp> makeStamps(int count) {
    std::uint32_t state = 1;
    auto next = [&] {
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f;
    };
    std::vector<Stamp> stamps(static_cast<std::size_t>(count));
    for (Stamp& s : stamps) {
        s.x = next() * 512.0f;
        s.y = next() * 256.0f;
        s.angle = next() * 6.2831853f;
        s.color = 0x80000000u | (static_cast<std::uint32_t>(next() * 255) << 16) |
                  (static_cast<std::uint32_t>(next() * 255) << 8) | static_cast<std::uint32_t>(next() * 255);
    }
    return stamps;
}

void stamping(benchmark::State& state) {
    const bool cpu = state.range(2) != 0;
    Rig& r = rig(cpu);
    if (!r.device && !r.open()) {
        state.SkipWithError(((cpu ? "no CPU device: " : "no GL device: ") + r.error).c_str());
        return;
    }
    const float side = static_cast<float>(state.range(0)) / 10.0f;  // canvas pixels
    const bool batched = state.range(1) != 0;
    gfx::BatchingDevice& d = *r.device;
    const std::vector<Stamp> stamps = makeStamps(kStampsPerIteration);

    d.setBatching(batched);
    d.beginRenderToSurface(r.pass, r.canvasSurface);
    d.clear(gfx::clearFlag::Target, 0, 1.0f, 0);
    d.setRenderState(gfx::RenderState::AlphaBlendEnable, gfx::value::True);
    d.setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    d.setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    d.setTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::textureOp::BlendDiffuseAlpha);
    d.setTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::textureArg::Diffuse);
    d.setTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::textureArg::Texture);
    d.setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
    d.setSamplerState(0, gfx::SamplerState::MagFilter, gfx::filter::Linear);
    d.setTexture(0, r.brush);
    // The canvas view: canvas pixels (y down) onto -1..1 (y up).
    d.setTransform(gfx::TransformType::View, gfx::multiply(gfx::translationMatrix(-256.0f, -128.0f, 0.0f),
                                                           gfx::scalingMatrix(1.0f / 256.0f, -1.0f / 128.0f, 1.0f)));
    d.setTransform(gfx::TransformType::Projection, gfx::identityMatrix());
    d.setStreamSource(0, r.quad, 0, 32);
    d.setFvf(gfx::fvf::Brush);
    d.flush();
    r.finish();
    if (r.gl) r.gl->resetStats();

    const gfx::Matrix scale = gfx::scalingMatrix(side / 2.0f, side / 2.0f, 1.0f);
    const double cpuStart = processCpuSeconds();
    const double wallStart = wallSeconds();
    for (auto _ : state) {
        for (int i = 0; i < kStampsPerIteration; ++i) {
            const Stamp& s = stamps[static_cast<std::size_t>(i)];
            if (i % kStampsPerStroke == 0) r.setColor(s.color);
            const gfx::Matrix world = gfx::multiply(gfx::multiply(scale, gfx::rotationZMatrix(s.angle)),
                                                    gfx::translationMatrix(s.x, s.y, 0.0f));
            d.setTransform(gfx::TransformType::World, world);
            d.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
        }
        d.flush();
        r.finish();
    }
    const double seconds = wallSeconds() - wallStart;
    const double cpuSeconds = processCpuSeconds() - cpuStart;
    d.endRenderToSurface(r.pass);
    d.flush();
    r.finish();

    const double stampsDone = static_cast<double>(state.iterations()) * kStampsPerIteration;
    state.counters["stamps/s"] = benchmark::Counter(stampsDone, benchmark::Counter::kIsRate);
    state.counters["Mpixel/s"] = benchmark::Counter(stampsDone * side * side / 1e6, benchmark::Counter::kIsRate);
    state.counters["cpu-ns/stamp"] = benchmark::Counter(cpuSeconds * 1e9 / stampsDone);
    const auto key = std::make_pair(state.range(0), state.range(1));
    const double rate = stampsDone / seconds;
    if (r.gl) {
        const gfx::GlDeviceStats stats = r.gl->stats();
        state.counters["draws/iter"] =
            benchmark::Counter(static_cast<double>(stats.drawCalls) / static_cast<double>(state.iterations()));
        state.counters["glstate/iter"] =
            benchmark::Counter(static_cast<double>(stats.stateChanges) / static_cast<double>(state.iterations()));
        glStampsPerSecond[key] = rate;
    } else if (glStampsPerSecond.count(key)) {
        state.counters["x_gl"] = rate / glStampsPerSecond[key];
    }
    state.counters["threads"] = static_cast<double>(raster::Renderer::availableCpus());
    state.SetLabel(cpu ? "CPU device" : "GL device (llvmpipe)");
}

// Sizes in tenths of a canvas pixel: 64.8, 21.6 and 5.4 pixels on a side; second argument: batched; third:
// the device (0 GL, 1 CPU).
BENCHMARK(stamping)
    ->ArgNames({"side_x10", "batched", "device"})
    ->ArgsProduct({{648, 216, 54}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench_support::prepareDeviceBenchmark();
    const int code = bench_support::runBenchmarks(argc, argv);
    rig(false).close();
    rig(true).close();
    return code;
}
