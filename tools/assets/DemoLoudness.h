#pragma once
// The check that the production's sounds, mixed by the player at the volumes it sets, make a demo that plays
// at a streaming platform's loudness: the player's own mix of the whole demo (DemoMix.h, 60 fps, as `./run.sh`
// captures it) measured with EBU R128 (Loudness.h), as a whole and scene by scene. Its figures go to the build
// report; it fails the build when the whole misses kDemoLoudness by more than kLoudnessTolerance, a true peak
// passes kTruePeakCeiling, any sample reaches full scale, or a scene strays more than kSceneSpread from the
// whole.
//
// It runs after the pictures, since the pictures decide when each scene starts and so when each sound plays.

#include "AssetBuilder.h"

namespace assets {

inline constexpr double kDemoLoudness = -16.0;      // LUFS, integrated over the whole demo
inline constexpr double kLoudnessTolerance = 1.0;   // LU either way
inline constexpr double kTruePeakCeiling = -1.0;    // dBTP
inline constexpr double kSceneSpread = 4.0;         // LU, a scene's integrated loudness from the whole's
inline constexpr int kMixFps = 60;

void addDemoLoudnessCheck(AssetBuilder* builder);

}  // namespace assets
