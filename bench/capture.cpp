// Capture benchmark: the whole demo captured to an MP4 at 60 fps, as `tessary --capture` does it, and how fast
// that is against the demo's own length (x real time: 2.0 means a 100 s demo is captured in 50 s), with the split
// of the wall time between rendering the frames, reading them back, mixing the sound, waiting for the encoder
// (ffmpeg, a process of its own that encodes while the next frames render) and the rest (start-up, the encoder's
// last frames and the file's move into place).
//
// Productions: the fixture production, and the full production weight generated from it (SyntheticProduction.h:
// every picture's three stroke sets full), on each device. Arguments: weight (0 fixture, 2 full) and device (0 GL,
// 1 CPU). The video goes to a temporary file, removed afterwards.
//
// Pacing (how the cores are shared between the renderer and the encoder): on one production (TESSARY_BENCH_DATA,
// or the fixture), the first TESSARY_BENCH_FRAMES frames (default 2400: the opening and the whole title scene,
// where drawing costs most) are drawn once into a raw file beside their sound; then
//   encoderAlone/preset:P/x264:T  feeds those frames to the encoder as a capture does (the same Encoder, the same
//                                 ffmpeg arguments) with nothing drawing: the encoder's own speed, the file's
//                                 size and its PSNR against the raw frames;
//   pacing/preset:P/render:R/x264:T  captures the same frames, drawing and encoding together.
// Both report the CPU time per frame of this process and of the encoder, and cpu_bound_x_real_time: the speed
// those CPU times allow at best on the CPUs given (wall time is at least their sum over the CPUs), which is what
// limits a capture against the encoder alone when the cores are few.
// P: 0 ultrafast, 1 superfast, 2 veryfast, 3 faster. R: 0 the CPU device on every CPU, 1 on one fewer. T: 0 x264's
// own thread count, else that many. Run it under `taskset -c 0,1` for two cores.
//
//   bench_capture --benchmark_filter='weight:2'
//   TESSARY_BENCH_DATA=build taskset -c 0,1 bench_capture --benchmark_filter='pacing|encoderAlone'

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/Capture.h"
#include "capture/Encoder.h"
#include "demo/PlayerSession.h"
#include "gfx/Driver.h"
#include "platform/Window.h"
#include "raster/Renderer.h"
#include "toolkit/Stopwatch.h"

#include "DeviceBench.h"
#include "SyntheticProduction.h"

namespace {

// Runs the capture once per iteration of `state`, the times summed into `*sum`. False (the benchmark marked
// failed) when a capture fails.
bool captureEachIteration(benchmark::State& state, const capture::CaptureSettings& settings,
                          capture::CaptureTimes* sum) {
    for (auto _ : state) {
        capture::CaptureTimes times;
        // The capture's scene summary goes to stdout, where the benchmark's table is: sent to /dev/null instead.
        std::fflush(stdout);
        const int savedOut = dup(STDOUT_FILENO);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            std::fclose(null);
        }
        const int code = capture::runCapture(settings, &times);
        std::fflush(stdout);
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
        if (code != 0) {
            state.SkipWithError("the capture failed (see above)");
            return false;
        }
        sum->total += times.total;
        sum->rendering += times.rendering;
        sum->readBack += times.readBack;
        sum->sound += times.sound;
        sum->waitingForEncoder += times.waitingForEncoder;
        sum->frames += times.frames;
        sum->demoSeconds += times.demoSeconds;
    }
    return true;
}

void captureRun(benchmark::State& state) {
    const auto weight = static_cast<bench_support::Weight>(state.range(0));
    const bool cpu = state.range(1) != 0;
    const std::string fixture = std::string(TESSARY_SOURCE_ROOT) + "../tests/fixtures";
    std::string error;
    const std::string dir = bench_support::productionFolder(weight, fixture, &error);
    if (dir.empty() || chdir(dir.c_str()) != 0) {
        state.SkipWithError(("no production: " + error + " " + dir).c_str());
        return;
    }
    const std::filesystem::path video = std::filesystem::temp_directory_path() / "tessary-bench-capture.mp4";

    capture::CaptureSettings settings;
    settings.file = video.string();
    settings.fps = 60;
    settings.quiet = true;
    settings.renderer = cpu ? display::RendererKind::Cpu : display::RendererKind::Gl;
    capture::CaptureTimes sum;
    if (!captureEachIteration(state, settings, &sum)) return;
    std::error_code ignored;
    std::filesystem::remove(video, ignored);

    const auto share = [&](double part) { return 100.0 * part / sum.total; };
    state.counters["frames"] = static_cast<double>(sum.frames) / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = sum.demoSeconds / sum.total;
    state.counters["capture_fps"] = static_cast<double>(sum.frames) / sum.total;
    state.counters["rendering_percent"] = share(sum.rendering);
    state.counters["read_back_percent"] = share(sum.readBack);
    state.counters["sound_percent"] = share(sum.sound);
    state.counters["encoder_wait_percent"] = share(sum.waitingForEncoder);
    state.counters["rest_percent"] =
        share(sum.total - sum.rendering - sum.readBack - sum.sound - sum.waitingForEncoder);
    state.counters["threads"] = static_cast<double>(raster::Renderer::availableCpus());
    state.SetLabel(std::string(bench_support::weightName(weight)) + ", " + (cpu ? "CPU device" : "GL device (llvmpipe)"));
}


// --- pacing -------------------------------------------------------------------------------------------------

constexpr std::array<const char*, 4> kPresets = {"ultrafast", "superfast", "veryfast", "faster"};
constexpr int kFps = 60;

// The production the pacing runs use, and how many of its frames. Made absolute once, before any run changes
// the working folder.
std::string pacingData() {
    static const std::string folder = [] {
        const char* data = std::getenv("TESSARY_BENCH_DATA");
        return data && *data ? std::filesystem::absolute(data).string()
                             : std::string(TESSARY_SOURCE_ROOT) + "../tests/fixtures";
    }();
    return folder;
}

long long pacingFrames() {
    const char* frames = std::getenv("TESSARY_BENCH_FRAMES");
    const long long n = frames ? std::atoll(frames) : 0;
    return n > 0 ? n : 2400;
}

// The frames a capture of the first `frames` demo frames sends (the start-up frames too), drawn once by the CPU
// device into `raw` (BGRA, frame after frame) with their sound into `sound` (stereo floats).
class FrameRecorder final : public demo::FrameListener {
public:
    FrameRecorder(std::FILE* raw, std::FILE* sound) : raw_(raw), sound_(sound), pixels_(kScreenBytes) {}
    void attach(demo::PlayerSession* session) { session_ = session; }
    void framePresented(std::uint64_t index) override {
        gfx::Device* device = session_ ? session_->device() : nullptr;
        gfx::SurfaceId back = gfx::SurfaceId::None;
        if (device && gfx::succeeded(device->getBackBuffer(&back))) {
            device->readPixels(back, pixels_.data());
            device->release(back);
        }
        std::fwrite(pixels_.data(), 1, pixels_.size(), raw_);
        const std::uint64_t count = soundFrames(index + 1) - soundFrames(index);
        std::vector<float> samples(count * 2, 0.0f);
        sound::SoundSystem* sounds = session_ ? session_->soundSystem() : nullptr;
        if (sounds) sounds->renderFrames(count, samples.data());
        std::fwrite(samples.data(), sizeof(float), samples.size(), sound_);
        ++frames_;
    }
    std::uint64_t frames() const { return frames_; }
    static std::uint64_t soundFrames(std::uint64_t frame) { return frame * 44100 / kFps; }
    static constexpr std::size_t kScreenBytes = std::size_t{gfx::kScreenMode.width} * gfx::kScreenMode.height * 4;

private:
    std::FILE* raw_;
    std::FILE* sound_;
    demo::PlayerSession* session_ = nullptr;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t frames_ = 0;
};

struct Recording {
    std::filesystem::path raw, sound;
    std::uint64_t frames = 0;
};

// Made on first use, kept for the rest of the run, removed at exit.
const Recording* recording(std::string* error) {
    static Recording made;
    static bool tried = false;
    static struct Remover {
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove(made.raw, ignored);
            std::filesystem::remove(made.sound, ignored);
        }
    } remover;
    if (tried) return made.frames > 0 ? &made : nullptr;
    tried = true;
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    made.raw = dir / "tessary-bench-pacing.bgra";
    made.sound = dir / "tessary-bench-pacing.f32";
    std::FILE* raw = std::fopen(made.raw.c_str(), "wb");
    std::FILE* sound = std::fopen(made.sound.c_str(), "wb");
    if (!raw || !sound || chdir(pacingData().c_str()) != 0) {
        *error = "cannot write the raw frames in " + dir.string() + " or enter " + pacingData();
        return nullptr;
    }
    platform::WindowOptions window;
    window.title = "pacing";
    window.hidden = true;
    window.width = static_cast<int>(gfx::kScreenMode.width);
    window.height = static_cast<int>(gfx::kScreenMode.height);
    display::RendererSetup renderer;
    if (!display::makeRenderer(display::RendererKind::Cpu, window, &renderer, error)) return nullptr;
    FrameRecorder recorder(raw, sound);
    demo::PlayerSession session(demo::SessionOptions::offline(kFps, &recorder));
    recorder.attach(&session);
    if (session.start(std::move(renderer.driver)) != 0) {
        *error = "the player could not start on " + pacingData();
        return nullptr;
    }
    for (long long f = 0; f < pacingFrames() && !session.ended(); ++f) session.frame();
    session.stop();
    std::fclose(raw);
    std::fclose(sound);
    made.frames = recorder.frames();
    return &made;
}

// The average PSNR (all planes) of `film` against the raw frames, as ffmpeg measures it; 0 when it cannot tell.
double psnrAgainstRaw(const std::filesystem::path& film, const Recording& raw) {
    const std::string size = std::to_string(gfx::kScreenMode.width) + "x" + std::to_string(gfx::kScreenMode.height);
    const std::string command = "ffmpeg -hide_banner -nostats -i '" + film.string() +
                                "' -f rawvideo -pixel_format bgra -video_size " + size + " -framerate " +
                                std::to_string(kFps) + " -i '" + raw.raw.string() +
                                "' -lavfi '[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr' -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0.0;
    char line[512];
    double average = 0.0;
    while (std::fgets(line, sizeof line, pipe))
        if (const char* at = std::strstr(line, "average:")) average = std::atof(at + 8);
    pclose(pipe);
    return average;
}

// CPU seconds used so far by this process (every thread) and by its children that have ended (the encoder, once
// a capture or encoding has finished).
struct CpuSeconds {
    double self = 0.0, children = 0.0;

    static CpuSeconds now() {
        const auto seconds = [](int who) {
            rusage u{};
            getrusage(who, &u);
            return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
        };
        return CpuSeconds{seconds(RUSAGE_SELF), seconds(RUSAGE_CHILDREN)};
    }
    CpuSeconds since(const CpuSeconds& start) const { return CpuSeconds{self - start.self, children - start.children}; }
};

// The CPU time of a run per frame, and how fast the CPUs would let it go at best: wall time is at least the CPU
// time over the CPUs, however the work is shared out.
void cpuCounters(benchmark::State& state, const CpuSeconds& used, double frames, const char* selfName) {
    const double iterations = static_cast<double>(state.iterations());
    const double perFrame = 1000.0 / (frames * iterations);
    state.counters[selfName] = used.self * perFrame;
    state.counters["encoder_cpu_ms_per_frame"] = used.children * perFrame;
    state.counters["cpu_bound_x_real_time"] = frames / kFps / ((used.self + used.children) / iterations /
                                                                  static_cast<double>(raster::Renderer::availableCpus()));
}

double fileMegabytes(const std::filesystem::path& file) {
    std::error_code ignored;
    return static_cast<double>(std::filesystem::file_size(file, ignored)) / 1e6;
}

void encoderAlone(benchmark::State& state) {
    std::string error;
    const Recording* raw = recording(&error);
    if (!raw) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path film = std::filesystem::temp_directory_path() / "tessary-bench-encoder.mp4";
    capture::EncoderSettings settings;
    settings.outputPath = film.string();
    settings.width = static_cast<int>(gfx::kScreenMode.width);
    settings.height = static_cast<int>(gfx::kScreenMode.height);
    settings.fps = kFps;
    settings.preset = kPresets[static_cast<std::size_t>(state.range(0))];
    settings.threads = static_cast<int>(state.range(1));
    double seconds = 0.0;
    const CpuSeconds cpuStart = CpuSeconds::now();
    for (auto _ : state) {
        std::FILE* pixels = std::fopen(raw->raw.c_str(), "rb");
        std::FILE* sound = std::fopen(raw->sound.c_str(), "rb");
        capture::Encoder encoder;
        const toolkit::Stopwatch clock;
        if (!pixels || !sound || !encoder.start(settings, &error)) {
            state.SkipWithError(("the encoder did not start: " + error).c_str());
            return;
        }
        std::vector<float> samples;
        for (std::uint64_t f = 0; f < raw->frames; ++f) {
            std::uint8_t* buffer = encoder.nextFrameBuffer();
            if (!buffer || std::fread(buffer, 1, FrameRecorder::kScreenBytes, pixels) != FrameRecorder::kScreenBytes)
                break;
            samples.resize((FrameRecorder::soundFrames(f + 1) - FrameRecorder::soundFrames(f)) * 2);
            if (std::fread(samples.data(), sizeof(float), samples.size(), sound) != samples.size()) break;
            if (!encoder.submit(samples.data(), samples.size() / 2)) break;
        }
        const bool finished = encoder.finish(&error);
        seconds += clock.seconds();
        std::fclose(pixels);
        std::fclose(sound);
        if (!finished) {
            state.SkipWithError(("the encoder failed: " + error).c_str());
            return;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(raw->frames);
    state.counters["x_real_time"] = static_cast<double>(raw->frames) / kFps / (seconds / iterations);
    state.counters["megabytes"] = fileMegabytes(film);
    cpuCounters(state, CpuSeconds::now().since(cpuStart), static_cast<double>(raw->frames), "feeder_cpu_ms_per_frame");
    state.counters["psnr_dB"] = psnrAgainstRaw(film, *raw);
    state.SetLabel(std::string(kPresets[static_cast<std::size_t>(state.range(0))]) + ", x264 threads " +
                   (state.range(1) > 0 ? std::to_string(state.range(1)) : std::string("auto")) + ", " +
                   std::to_string(raster::Renderer::availableCpus()) + " CPUs");
    std::error_code ignored;
    std::filesystem::remove(film, ignored);
}

void pacing(benchmark::State& state) {
    std::string error;
    const Recording* raw = recording(&error);  // the same frames as encoderAlone, so that the two compare
    if (raw && chdir(pacingData().c_str()) != 0) error = "cannot enter " + pacingData();
    if (!raw || !error.empty()) {
        state.SkipWithError(error.empty() ? "the raw frames could not be made" : error.c_str());
        return;
    }
    const std::filesystem::path film = std::filesystem::temp_directory_path() / "tessary-bench-pacing.mp4";
    const unsigned cpus = raster::Renderer::availableCpus();
    capture::CaptureSettings settings;
    settings.file = film.string();
    settings.fps = kFps;
    settings.quiet = true;
    settings.renderer = display::RendererKind::Cpu;
    settings.frames = pacingFrames();
    settings.preset = kPresets[static_cast<std::size_t>(state.range(0))];
    settings.renderThreads = state.range(1) == 1 && cpus > 1 ? cpus - 1 : cpus;
    settings.encoderThreads = static_cast<int>(state.range(2));
    capture::CaptureTimes sum;
    const CpuSeconds cpuStart = CpuSeconds::now();
    if (!captureEachIteration(state, settings, &sum)) return;
    const double frames = static_cast<double>(sum.frames) / static_cast<double>(state.iterations());
    cpuCounters(state, CpuSeconds::now().since(cpuStart), frames, "player_cpu_ms_per_frame");
    state.counters["frames"] = frames;
    state.counters["x_real_time"] = sum.demoSeconds / sum.total;
    state.counters["rendering_percent"] = 100.0 * sum.rendering / sum.total;
    state.counters["encoder_wait_percent"] = 100.0 * sum.waitingForEncoder / sum.total;
    state.counters["megabytes"] = fileMegabytes(film);
    state.SetLabel(std::string(kPresets[static_cast<std::size_t>(state.range(0))]) + ", render threads " +
                   std::to_string(settings.renderThreads) + ", x264 threads " +
                   (settings.encoderThreads > 0 ? std::to_string(settings.encoderThreads) : std::string("auto")) +
                   ", " + std::to_string(cpus) + " CPUs");
    std::error_code ignored;
    std::filesystem::remove(film, ignored);
}

}  // namespace

BENCHMARK(captureRun)
    ->ArgNames({"weight", "device"})
    ->ArgsProduct({{0, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(encoderAlone)
    ->ArgNames({"preset", "x264"})
    ->ArgsProduct({{0, 1, 2, 3}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(pacing)
    ->ArgNames({"preset", "render", "x264"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    bench_support::prepareDeviceBenchmark();
    return bench_support::runBenchmarks(argc, argv);
}
