#pragma once
// What the viewer sees of a canvas. Each frame the player composites the painting canvas into a second canvas
// blending by colour (source x source + destination x (1 - source)), which, repeated, converges to the painting
// canvas's value P; the result is drawn over the paper the same way. A canvas level P (0..1) therefore shows as
// about P x P + paper x (1 - P): black paint shows the paper untouched, white paint shows white, and the darkest
// level that can show over paper q is q - q x q / 4 (at P = q / 2). The model works per pixel and channel on the
// canvas grid, with the paper area-averaged onto it (paper and canvas both cover the whole screen).
//
// Nothing here fails: an empty paper counts as white.

#include "paint/Image.h"

namespace paint {

class ScreenModel {
public:
    // `paper` as the texture file holds it; it is resampled to the canvas grid.
    explicit ScreenModel(const Image& paper);

    // The paper on the canvas grid.
    const Image& paper() const { return paper_; }

    // The screen a canvas gives.
    Image screenOf(const Image& canvas) const;
    // The canvas that shows `photo` as closely as the paper allows: per channel the P >= q / 2 with
    // P x P + q x (1 - P) = photo, or q / 2 where the photo is darker than the paper can show.
    Image canvasFor(const Image& photo) const;

    // One channel, levels 0..255.
    static float screenLevel(float canvas, float paper);
    static float canvasLevel(float screen, float paper);

private:
    Image paper_;
};

}  // namespace paint
