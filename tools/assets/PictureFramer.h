#pragma once
// Makes the image of one picture from its Shot (ProductionPlan.h): the view's crop of the photo, resampled to
// the canvas's 512 x 256 with an area filter, blended with the second photo's crop in a cross-fade. Photos are
// decoded once and kept for the build.
//
// The crop has the screen's 4:3 shape, not the canvas's 2:1: the player stretches the canvas over the whole
// 1024 x 768 screen, so a 4:3 crop squeezed onto the canvas shows undistorted.
//
// How it fails: `frame` returns false with a message naming the photo when it cannot be read.

#include <map>
#include <string>

#include "ProductionPlan.h"
#include "toolkit/Image.h"

namespace assets {

inline constexpr int kCanvasWidth = 512;
inline constexpr int kCanvasHeight = 256;
inline constexpr double kScreenAspect = 4.0 / 3.0;

class PictureFramer {
public:
    explicit PictureFramer(const ProductionPlan& plan) : plan_(plan) {}
    // The picture at the canvas's size; `sketch` makes a quick small one as the screen shows it (128 x 96, few
    // samples) for previews.
    bool frame(const Shot& shot, toolkit::Image* out, std::string* error, bool sketch = false);

private:
    const toolkit::Image* photo(int index, std::string* error);
    const ProductionPlan& plan_;
    std::map<int, toolkit::Image> photos_;
};

// The crop of `photo` that `view` shows (of shape `aspect`, width / height), resampled to width x height (an area
// filter of up to maxTaps^2 bilinear samples per output pixel).
toolkit::Image cropView(const toolkit::Image& photo, const View& view, double aspect, int width, int height, int maxTaps = 16);

}  // namespace assets
