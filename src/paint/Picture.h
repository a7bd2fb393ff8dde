#pragma once
// Photos in, canvas-sized pictures out: decoding a PNG or JPEG file (anything stb_image reads), and fitting it
// to the canvas (pictures are written with toolkit/PngFile.h, by way of toRgbBytes). The 512 x 256 canvas is shown stretched over a 4:3 screen, so a photo is centre-cropped to
// 4:3 first and then resampled to 512 x 256: on screen it then appears undistorted.
//
// How it fails: loadPicture returns false with a message naming the file and what is wrong (cannot be opened,
// not an image it can decode, zero size, too large); it never keeps a partial image.

#include <cstdint>
#include <string>

#include "paint/Image.h"

namespace paint {

// Images above this many pixels are refused before they are decoded (a damaged header can claim anything).
constexpr long long kMaxPicturePixels = 200'000'000;

bool loadPicture(const std::string& path, Image* out, std::string* error);
// The checks loadPicture makes before decoding (the file opens, its header is a picture's, its size is
// acceptable), without decoding: quick enough to check a whole sequence before painting it.
bool probePicture(const std::string& path, std::string* error);

// The centred 4:3 part of `photo` (the full photo when it is 4:3 already), area-averaged (or, where the photo
// is smaller than the canvas, interpolated) to `width` x `height`.
Image fitToCanvas(const Image& photo, int width = kCanvasWidth, int height = kCanvasHeight);

// `image` resampled to `width` x `height` over its whole area (no crop), as fitToCanvas resamples.
Image resample(const Image& image, int width, int height);

}  // namespace paint
