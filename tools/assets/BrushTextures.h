#pragma once
// The brush textures, made procedurally: "brushA1.tga" (64 x 64 RGBA), the dab every stroke is stamped with;
// "brushA2_small.tga" (32 x 32 RGBA) and "brush1.jpg" (64 x 64 grey), two more dabs the player loads and keeps.
//
// The painting brush's alpha is a round-ish dab with bristle marks: its outline is a slightly uneven circle, so
// it looks the same at every turn (layer painting turns each stamp by a whole number of radians), and its edge
// is zero on every border pixel, so wrap-around sampling never bleeds. Its colour is light: the painting stage
// mixes a tenth of the texture's colour into each stroke's colour.

#include "toolkit/Image.h"

namespace assets {

toolkit::Image makePaintingBrush();  // 64 x 64 RGBA
toolkit::Image makeSmallBrush();     // 32 x 32 RGBA
toolkit::Image makeBrushPicture();   // 64 x 64 grey: a light dab on black

// An RGBA dab shown over dark grey (its alpha as coverage), for previews.
toolkit::Image brushPreview(const toolkit::Image& rgba);

}  // namespace assets
