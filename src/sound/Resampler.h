#pragma once
// Sample rate conversion for sounds that are not 44.1 kHz: linear interpolation, done once at load time.
// Good enough for cues and music made at 48 or 22.05 kHz (no filter: content above the lower Nyquist
// frequency aliases, which such material barely has); the player's own assets are made at 44.1 kHz and skip it.

#include <cstddef>
#include <vector>

namespace sound {

// Frames that `frames` input frames become: round(frames * toRate / fromRate), and at least 1 when frames > 0.
size_t resampledLength(size_t frames, int fromRate, int toRate);

// `stereo` is interleaved stereo at `fromRate`; the result is at `toRate`, resampledLength frames long. Output
// frame j takes the input at position j * fromRate / toRate (exact rational arithmetic, no drift); the last
// input frame is held past the end.
std::vector<float> resampleStereo(const std::vector<float>& stereo, int fromRate, int toRate);

}  // namespace sound
