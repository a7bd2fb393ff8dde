#pragma once
// The paper under the painting ("canvas.jpg", 1024 x 768): a dark, warm toned paper with grain, mottling and
// fibres, made procedurally.
//
// Why dark: the player composites the canvas over the paper by colour, so a canvas value P shows as about
// P * P + paper * (1 - P). Black paint (P = 0) shows the paper itself, and the darkest a canvas can show is
// paper - paper^2 / 4 (at P = paper / 2); white paint shows white whatever the paper. The paper's tone is thus
// the floor of everything the demo shows: this one, a little above an eighth of full scale, lets the
// photos' shadows, the title scene's rays and the texts go nearly black while its grain and fibres still show
// where nothing is painted (the demo's first frames, the closing fade).

#include "toolkit/Image.h"

namespace assets {

inline constexpr int kPaperWidth = 1024;
inline constexpr int kPaperHeight = 768;
// The paper's mean tone (sRGB bytes), before grain and fibres.
inline constexpr double kPaperTone[3] = {34.0, 30.0, 26.0};

toolkit::Image makePaper();

// What a canvas can show over `paper`, per channel, in bytes: over the paper's mean, and the worst pixel.
struct PaperRange {
    double meanPaper[3];
    double darkest[3];          // the least P*P + paper*(1-P) over P, at the mean paper
    double lightest[3];         // the most (P = 1)
    double darkestAnyPixel[3];  // the darkest reachable on the lightest paper pixel (the worst place)
};
PaperRange measurePaperRange(const toolkit::Image& paper);

// The screen colour of canvas value `canvas` (0-255) over paper value `paper` (0-255), in bytes.
double shownOverPaper(double canvas, double paper);

// How the title scene's colour bands and black rays show over `paper`, as the screen shows the 512 x 256 canvas
// (each canvas pixel over the paper pixel under it), for a preview.
toolkit::Image titleOverPaper(const toolkit::Image& paper);

}  // namespace assets
