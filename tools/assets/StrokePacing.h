#pragma once
// How a picture's strokes are laid out over the player's frames, beyond which strokes they are.
//
// The player paints a picture a frame at a time: up to 50 strokes of level 3, then 100 of level 2, then 150 of
// level 1, each level's strokes in file order; a stroke of one point stamps nothing but takes its place in the
// frame's budget (a rest). With rests a production sets its own pace:
//
// - `spreadFinestLevel`: a picture that needs few strokes still takes `frames` frames, its finest strokes spread
//   evenly over them (after the coarser levels are done, so the order the painter simulated stays the order the
//   player paints). A sequence that moves on at each completion then keeps an even pace however little a
//   picture changes.
// - `paintInBands`: a still painted band by band, each band in exactly one frame (its strokes of every level,
//   rests filling each level's budget). When the player repaints a still it finished early, each frame then
//   repaints one band over the same band of the finished still, so the repaint changes little in any one frame;
//   a new still arrives as a painted sweep across the canvas.

#include <vector>

#include "paint/Painter.h"

namespace assets {

// A stroke that stamps nothing and takes a place in its level's budget.
strokes::StrokeRecord restStroke();

// Pads level 1 with rests so that the strokes take at least `frames` frames (see above).
void spreadFinestLevel(paint::PictureStrokes* strokes, int frames);

// The band masks (canvas pixels, 0 or 1) of a sweep across the canvas in `bands` steps, first to last.
std::vector<std::vector<float>> sweepBands(int bands);

// Paints `picture` over `previous` (may be null) band by band with `painter`, whose options cap each call at one
// frame's budget. The result's strokes play band k in frame k; its canvas and target are the whole picture's.
paint::PaintedPicture paintInBands(const paint::Painter& painter, const paint::Image& picture,
                                   const paint::PaintedPicture* previous, int bands);

}  // namespace assets
