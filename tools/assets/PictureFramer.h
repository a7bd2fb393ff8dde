#pragma once
// Makes the image of one picture from its Shot (ProductionPlan.h): the view's 2:1 crop of the photo, resampled
// to the canvas's 512 x 256 with an area filter, blended with the second photo's crop in a cross-fade. Photos
// are decoded once and kept for the build.
//
// How it fails: `frame` returns false with a message naming the photo when it cannot be read.

#include <map>
#include <string>

#include "ImageFiles.h"
#include "ProductionPlan.h"

namespace assets {

inline constexpr int kCanvasWidth = 512;
inline constexpr int kCanvasHeight = 256;

class PictureFramer {
public:
    explicit PictureFramer(const ProductionPlan& plan) : plan_(plan) {}
    // The picture at the canvas's size; `sketch` makes a quick small one (128 x 64, few samples) for previews.
    bool frame(const Shot& shot, Image* out, std::string* error, bool sketch = false);

private:
    const Image* photo(int index, std::string* error);
    const ProductionPlan& plan_;
    std::map<int, Image> photos_;
};

// The crop of `photo` that `view` shows, resampled to width x height (an area filter of up to maxTaps^2
// bilinear samples per pixel).
Image cropView(const Image& photo, const View& view, int width, int height, int maxTaps = 16);

}  // namespace assets
