#pragma once
// Photos in, canvas-sized pictures out: decoding a PNG or JPEG file (anything stb_image reads), and fitting it
// to the canvas (pictures are written with toolkit/PngFile.h, by way of toRgbBytes). The 512 x 256 canvas is shown stretched over a 4:3 screen, so a photo is centre-cropped to
// 4:3 first and then resampled to 512 x 256: on screen it then appears undistorted.
//
// How it fails: loadPicture returns false with a message naming the file and what is wrong (cannot be opened,
// not a PNG or JPEG file, zero size, more pixels than kMaxPicturePixels, cannot be decoded); it never keeps a
// partial image. The size is checked from the file's header before anything is decoded: a small damaged or
// hostile file can claim any size, and decoding costs memory for the size it claims.

#include <cstdint>
#include <string>

#include "paint/Image.h"

namespace paint {

// Photos of more pixels than this are refused: 64 megapixels (9238 x 6928 at 4:3), more than the cameras that
// take most photos give; a picture ends up as a 512 x 256 canvas. Loading costs about 15 bytes a pixel (the
// 8-bit decode and the float picture): 1 GB at this size.
constexpr long long kMaxPicturePixels = 64'000'000;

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
