#pragma once
// The production description (assets/production.txt): which photo each picture of the three sequences is
// painted from, and how the camera moves over it.
//
//   photo NAME PATH                      a photo under /usr/share (a relative path, no "..")
//   sequence FORMAT LAST                 e.g. "sequence kir%02i 58": pictures 1..LAST named with FORMAT
//   move A-B PHOTO VIEW -> VIEW          pictures A..B: the camera moves from one view to the other
//   fade A-B PHOTO VIEW -> PHOTO VIEW    pictures A..B: a cross-fade from one photo to the other
//   still N PHOTO VIEW                   picture N: one view
//   keep A-B X0 Y0 X1 Y1                 pictures A..B paint nothing inside the box (fractions of the canvas,
//                                        left, top, right, bottom): what the player writes there stays clear
//
// A VIEW is three numbers: the centre's x and y as fractions of the photo (0..1) and a zoom (1 = the widest
// crop of the screen's 4:3 shape the photo has, 2 = half as wide). A move goes at an even pace (in x, y and in
// the zoom's ratio): each picture differs from the one before by as much, so each needs about as many new
// strokes and shows about as long; a fade holds both views and blends the photos in equal steps, neither end
// included. Every picture of a sequence is given exactly once.
//
// How it fails: `parsePlan` returns false with one message naming the file, the line and what is wrong.

#include <string>
#include <vector>

namespace assets {

struct View {
    double x = 0.5, y = 0.5, zoom = 1.0;
};

// What one picture shows: `from` of photo `photoA`, blended towards `photoB` (at `viewB`) by `blend`.
struct Shot {
    int photoA = 0;
    View viewA;
    int photoB = -1;  // -1: no second photo
    View viewB;
    double blend = 0.0;
};

struct PlanPhoto {
    std::string name;
    std::string path;  // full path under /usr/share
};

// A box of the canvas (fractions, left < right, top < bottom) that pictures `first`..`last` (1-based) leave
// unpainted.
struct KeepOut {
    int first = 1, last = 1;
    double left = 0, top = 0, right = 1, bottom = 1;
};

struct PlanSequence {
    std::string format;       // "kir%02i"
    std::vector<Shot> shots;  // index 0 is picture 1
    std::vector<KeepOut> keepOut;
    std::string pictureName(int picture) const;  // the format applied to a 1-based picture number
};

struct ProductionPlan {
    std::vector<PlanPhoto> photos;
    std::vector<PlanSequence> sequences;
};

inline constexpr const char* kPhotoRoot = "/usr/share/";

bool parsePlan(const std::string& text, const std::string& fileName, ProductionPlan* out, std::string* error);

}  // namespace assets
