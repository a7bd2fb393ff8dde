#pragma once
// Mastering: what every sound goes through between being made and being encoded, so that the player's mix of
// the whole demo, at the volumes the player sets, plays at a streaming platform's loudness without clipping or
// clicking.
//
// The chain (`master`): DC taken out (a second-order high-pass well below hearing); a one-shot starts and ends
// with a short fade, so that no play begins or ends with a step; a loop instead starts where it is quietest
// within its first few milliseconds (turning a loop keeps it seamless); then a gain that brings the sound to its
// own integrated loudness and a true-peak limiter that keeps its inter-sample peaks under a ceiling, refined
// until the limited sound measures its loudness. Loops are filtered and limited around their seam, as the
// player repeats them.
//
// What it does not do: decide the targets (the sound recipes hold them, chosen so that the sounds of each scene
// add up to the demo's loudness; the build measures the real mix) or change how a sound sounds beyond its level
// and its peaks.

#include <string>
#include <vector>

#include "Dsp.h"

namespace assets {

// Below what anyone hears and what the player's output passes; what sits lower is offset, not sound.
inline constexpr double kDcCutoffHz = 15.0;
// A one-shot's fades: short enough not to soften an attack that matters, long enough not to click.
inline constexpr double kFadeInSeconds = 0.004;
inline constexpr double kFadeOutSeconds = 0.025;
// The largest mean (DC offset) a finished sound may have, full scale 1.
inline constexpr double kMaxMean = 0.001;

struct MasterTarget {
    double loudness = -16.0;  // integrated LUFS of the sound at volume 1
    double ceiling = -1.0;    // true peak at most, dBTP
};

// High-pass at kDcCutoffHz, each channel; `loop`: run around the seam.
void removeDc(Audio* audio, bool loop);
// Raised-cosine fades over the first and last seconds given.
void fadeEdges(Audio* audio, double inSeconds, double outSeconds);
// Turns `loop` so that it starts at its quietest frame (least |left| + |right|) within the first `seconds`.
void startLoopQuietly(Audio* loop, double seconds);

// Per frame i, the largest absolute value either channel takes between frames i and i + 1 (the frames
// themselves and three points between, by band-limited interpolation); `loop`: the signal repeats.
std::vector<float> interSamplePeaks(const Audio& audio, bool loop);
// Scales the sound down wherever its inter-sample peaks would pass `ceiling` (linear): the gain falls over
// `attackSeconds` before a peak (the whole sound is known, so it looks ahead) and recovers over
// `releaseSeconds` after it. Never raises a sample.
void limitPeaks(Audio* audio, double ceiling, bool loop, double attackSeconds = 0.005, double releaseSeconds = 0.15);

struct MasterFigures {
    double loudness = 0.0;  // LUFS after mastering (before encoding)
    double truePeak = 0.0;  // dBTP
    double gain = 0.0;      // dB applied before the limiter
    double mean = 0.0;      // the larger channel mean, full scale 1
};

// The whole chain; false with a sentence when the sound cannot be measured (silence, no memory).
bool master(Audio* audio, const MasterTarget& target, bool loop, MasterFigures* figures, std::string* error);

// The larger of the two channels' means.
double largestMean(const float* stereo, std::size_t frames);

}  // namespace assets
