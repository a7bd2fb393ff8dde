#pragma once
// The recipes of the pictures: the production description read; each sequence's pictures framed from their
// photos and painted one over the other with the painter (paint/Painter.h) at the scene's size and colour
// factors; the stroke files written; and the contact sheet of every painted picture, as the viewer sees it.
//
// A sequence is one recipe: its pictures are painted over each other, so a change to any of its shots repaints
// the whole sequence, and the other sequences stay as they are. `--quick` paints the first, middle and last
// picture of each sequence and gives the other names copies of the nearest painted one before them.
//
// Timing: each sequence asks the painter for strokes that take a set number of frames per picture; the report
// gives the frames the player then needs at 60 fps under its playback rules (a picture is repainted until the
// scene's minimum picture time has passed).

#include "AssetBuilder.h"

namespace assets {

void addPictureRecipes(AssetBuilder* builder);

// Frames the player spends on a picture it paints in `framesToComplete` frames, at 60 fps, when the scene holds
// each picture at least `minFrameTimeMs`: it repaints the picture from its first stroke until a completion
// comes at or after that time, and loads the next picture on the frame after.
int framesOnScreen(int framesToComplete, unsigned minFrameTimeMs);

}  // namespace assets
