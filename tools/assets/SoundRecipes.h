#pragma once
// The recipes of the eight sounds and the mix check.
//
// Each sound is made as float stereo, brought to its own peak level (the levels are chosen so that what can
// play at once, at the volumes the player sets, stays below full scale), encoded as VBR MP3 with the gapless
// info tag (the two loops with pre- and post-roll), then decoded again with the player's decoder to check its
// length and, for the loops, the seam. The mix check adds up, scene by scene, the peaks of what may sound
// together and fails the build if any sum reaches full scale.

#include "AssetBuilder.h"

namespace assets {

void addSoundRecipes(AssetBuilder* builder);

}  // namespace assets
