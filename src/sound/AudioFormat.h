#pragma once
// The one audio format inside the player: 32-bit float, stereo interleaved (left, right), 44,100 frames a
// second. Every sound is converted to it at load time, so mixing never converts anything.

#include <cstdint>

namespace sound {

inline constexpr int SampleRate = 44100;  // frames per second
inline constexpr int OutputChannels = 2;  // samples per frame
// Longest sound we accept: a bound on memory for a damaged or hostile file, whose few bytes can stand for hours
// at a low bit rate. The whole demo runs under two minutes and its longest sound is under one; five minutes is
// ~106 MB of floats, so even eight such sounds stay under 1 GB.
inline constexpr int64_t MaxSoundMinutes = 5;
inline constexpr int64_t MaxSoundFrames = int64_t{SampleRate} * 60 * MaxSoundMinutes;
// Frames the live device asks for per callback (23 ms at 44.1 kHz): the latency of a volume change.
inline constexpr int LiveBufferFrames = 1024;
// Largest file createSound reads.
inline constexpr int64_t MaxFileBytes = int64_t{256} << 20;

// Capture: video frame f at `fps` owns audio frames [firstAudioFrame(f), firstAudioFrame(f + 1)). Rounding
// down from the exact product means the per-frame counts differ by one at most and never drift.
constexpr int64_t firstAudioFrame(int64_t videoFrame, int fps) { return videoFrame * SampleRate / fps; }
constexpr int64_t audioFramesOf(int64_t videoFrame, int fps) {
    return firstAudioFrame(videoFrame + 1, fps) - firstAudioFrame(videoFrame, fps);
}

}  // namespace sound
