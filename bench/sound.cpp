// Sound costs: decoding speed (x_real_time: seconds of sound decoded per second of CPU time, a plain ratio) and
// the cost of mixing eight channels while the sound plays in real time (core_percent: the share of one core, in
// per cent; the goal is under 1).

#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mp3encode/Mp3Encoder.h"
#include "sound/AudioFormat.h"
#include "sound/Mixer.h"
#include "sound/Mp3Decoder.h"
#include "sound/SoundSystem.h"
#include "sound/TestSignals.h"

namespace {

constexpr double kSeconds = 30.0;

// CPU time of the calling thread, in seconds: what the benchmark loop itself costs.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Thirty seconds of something like music: a chord whose notes swell at different speeds, a beat, a little noise.
std::vector<float> musicLike(int rate) {
    const size_t frames = static_cast<size_t>(kSeconds * rate);
    std::vector<float> pcm(frames * 2);
    uint32_t noise = 1;
    const double notes[] = {220.0, 277.18, 329.63, 440.0};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        double left = 0.0, right = 0.0;
        for (int n = 0; n < 4; ++n) {
            const double swell = 0.5 + 0.5 * std::sin(2.0 * M_PI * (0.1 + 0.07 * n) * t);
            const double tone = std::sin(2.0 * M_PI * notes[n] * t) * swell * 0.12;
            left += tone * (n % 2 ? 0.6 : 1.0);
            right += tone * (n % 2 ? 1.0 : 0.6);
        }
        const double beat = std::exp(-12.0 * std::fmod(t, 0.5)) * std::sin(2.0 * M_PI * 60.0 * t) * 0.3;
        noise = noise * 214013u + 2531011u;
        const double hiss = (static_cast<double>((noise >> 16) & 0x7FFF) / 32767.0 - 0.5) * 0.02;
        pcm[i * 2] = static_cast<float>(left + beat + hiss);
        pcm[i * 2 + 1] = static_cast<float>(right + beat - hiss);
    }
    return pcm;
}

void decode(benchmark::State& state, int rate) {
    const std::vector<uint8_t> mp3 = mp3encode::encodeMp3(musicLike(rate), {rate, 2, true});
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        sound::DecodedAudio audio;
        if (sound::decodeMp3(mp3.data(), mp3.size(), &audio, nullptr) != sound::Ok) state.SkipWithError("decode");
        benchmark::DoNotOptimize(audio.samples.data());
    }
    const double cpu = threadCpuSeconds() - start;
    state.counters["x_real_time"] = kSeconds * static_cast<double>(state.iterations()) / cpu;
}

void BM_DecodeMp3At44100(benchmark::State& state) { decode(state, 44100); }
void BM_DecodeMp3At48000Resampled(benchmark::State& state) { decode(state, 48000); }
BENCHMARK(BM_DecodeMp3At44100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMp3At48000Resampled)->Unit(benchmark::kMillisecond);

// Share of one core, in per cent, that mixing `frames` per iteration costs when the sound plays in real time;
// `cpu` is the CPU time the iterations took, in seconds.
void reportCoreShare(benchmark::State& state, size_t frames, double cpu) {
    const double soundSeconds = static_cast<double>(state.iterations()) * static_cast<double>(frames) /
                                sound::SampleRate;
    state.counters["core_percent"] = 100.0 * cpu / soundSeconds;
}

// Eight channels of 10 s each, looping, at mixed volumes: the mixer alone, one device buffer per iteration.
void BM_Mix8Channels(benchmark::State& state) {
    const std::vector<float> samples = musicLike(44100);
    sound::Mixer mixer(100);
    for (int c = 0; c < 8; ++c) {
        sound::ChannelId id;
        mixer.play(samples.data() + static_cast<size_t>(c) * 2 * 4410, 441000, -1, &id);
        mixer.setVolume(id, 0.3f + 0.1f * static_cast<float>(c % 5));
    }
    std::vector<float> out(sound::LiveBufferFrames * 2);
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        mixer.mix(out.data(), sound::LiveBufferFrames);
        benchmark::DoNotOptimize(out.data());
    }
    reportCoreShare(state, sound::LiveBufferFrames, threadCpuSeconds() - start);
}
BENCHMARK(BM_Mix8Channels);

// The same through the system, as capture drives it: one 60 fps video frame's share per call, with the lock.
void BM_RenderFrames8Channels(benchmark::State& state) {
    const std::vector<uint8_t> mp3 = mp3encode::encodeMp3(musicLike(44100), {44100, 2, true});
    std::unique_ptr<sound::SoundSystem> system;
    sound::SoundSystem::create(&system);
    system->init(100, sound::OutputMode::Offline);
    sound::Sound* sound = nullptr;
    system->createSoundFromMemory("music", mp3.data(), mp3.size(), &sound);
    sound->setLoopCount(-1);
    for (int c = 0; c < 8; ++c) {
        sound::Channel channel;
        system->playSound(sound, &channel);
        channel.setVolume(0.5f);
        system->renderFrames(1000, std::vector<float>(2000).data());  // staggered starts
    }
    const size_t frames = static_cast<size_t>(sound::audioFramesOf(0, 60));
    std::vector<float> out(frames * 2);
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        system->renderFrames(frames, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    reportCoreShare(state, frames, threadCpuSeconds() - start);
}
BENCHMARK(BM_RenderFrames8Channels);

}  // namespace

BENCHMARK_MAIN();
