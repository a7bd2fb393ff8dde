#pragma once
// The recipes of the eight sounds, and the check of the demo's mix.
//
// Each sound is made as float stereo, mastered (Mastering.h: DC out, fades or a quiet loop start, its own
// loudness and true-peak ceiling, chosen so that the sounds of each scene at the volumes the player sets add up
// to the demo's loudness), encoded as VBR MP3 with the gapless info tag (the two loops with pre- and post-roll),
// then decoded again with the player's decoder to check its length, its offset (mean) and, for the loops, the
// seam. Once the pictures are painted, the player's own mix of the whole demo is measured (DemoLoudness.h).

#include "AssetBuilder.h"

namespace assets {

void addSoundRecipes(AssetBuilder* builder);

}  // namespace assets
