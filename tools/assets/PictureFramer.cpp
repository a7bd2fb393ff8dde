/*
 * Turns a shot into pixels. frame gets each photo through the cache behind photo, has cropView cut
 * and resample it, and mixes two such crops for a cross-fade. cropView keeps no state and averages
 * the stored byte values directly.
 */
#include "PictureFramer.h"

#include <algorithm>
#include <cmath>

#include "ImageFiles.h"

namespace assets {

toolkit::Image cropView(const toolkit::Image& photo, const View& view, double aspect, int width, int height, int maxTaps) {
    // The largest crop of this shape that fits: a 1920 x 1080 photo at 4:3 allows 1440 x 1080, and
    // zoom 2 takes 720 x 540 of it. Zoom must be at least 1, or the clamps below get a lower bound
    // above their upper one.
    const double widest = std::min<double>(photo.width, photo.height * aspect);
    const double cropW = widest / view.zoom, cropH = cropW / aspect;
    // The centre is kept far enough from the edges that the crop stays inside the photo.
    const double cx = std::clamp(view.x * photo.width, cropW / 2, photo.width - cropW / 2);
    const double cy = std::clamp(view.y * photo.height, cropH / 2, photo.height - cropH / 2);
    const double left = cx - cropW / 2, top = cy - cropH / 2;
    const double scaleX = cropW / width, scaleY = cropH / height;  // photo pixels per output pixel
    // The more strongly shrunk direction decides: 720 x 540 onto 512 x 256 has scales of 1.41 and
    // 2.11, so 3 x 3 samples. Enlarging needs just one.
    const int taps = std::clamp(static_cast<int>(std::ceil(std::max(scaleX, scaleY))), 1, maxTaps);
    toolkit::Image out(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            for (int j = 0; j < taps; ++j)
                for (int i = 0; i < taps; ++i) {
                    // Bilinear samples spread evenly over the output pixel's footprint.
                    const double px = left + (x + (i + 0.5) / taps) * scaleX - 0.5;
                    // Subtracting 0.5 makes whole numbers fall on pixel centres: position 10.5,
                    // the middle of pixel 10, becomes 10.0 and reads that pixel alone.
                    const double py = top + (y + (j + 0.5) / taps) * scaleY - 0.5;
                    const int x0 = std::clamp(static_cast<int>(std::floor(px)), 0, photo.width - 1);
                    const int y0 = std::clamp(static_cast<int>(std::floor(py)), 0, photo.height - 1);
                    const int x1 = std::min(x0 + 1, photo.width - 1), y1 = std::min(y0 + 1, photo.height - 1);
                    // At the photo's edge px can be -0.25; x0 and fx then both clamp to 0, which
                    // repeats the edge pixel.
                    const double fx = std::clamp(px - x0, 0.0, 1.0), fy = std::clamp(py - y0, 0.0, 1.0);
                    for (int c = 0; c < 3; ++c) {
                        const double top2 = photo.at(x0, y0)[c] * (1 - fx) + photo.at(x1, y0)[c] * fx;
                        const double bottom = photo.at(x0, y1)[c] * (1 - fx) + photo.at(x1, y1)[c] * fx;
                        sum[c] += top2 * (1 - fy) + bottom * fy;
                    }
                }
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = static_cast<std::uint8_t>(std::lround(sum[c] / (taps * taps)));
        }
    return out;
}

// The pointer stays valid while further photos are added, since map nodes do not move; frame
// relies on this when it holds two. A failed load is not remembered, so the next call tries again.
// The index is not checked and must be one of the plan's photos.
const toolkit::Image* PictureFramer::photo(int index, std::string* error) {
    auto found = photos_.find(index);
    if (found != photos_.end()) return &found->second;
    toolkit::Image image;
    const std::string& path = plan_.photos[static_cast<std::size_t>(index)].path;
    if (!loadRgb(path, &image, error)) {
        *error = "photo " + path + ": " + *error + " (are lxqt-themes and mate-backgrounds installed?)";
        return nullptr;
    }
    return &photos_.emplace(index, std::move(image)).first->second;
}

// The result is assigned only at the end, so a failure leaves the caller's image as it was.
bool PictureFramer::frame(const Shot& shot, toolkit::Image* out, std::string* error, bool sketch) {
    const toolkit::Image* a = photo(shot.photoA, error);
    if (!a) return false;
    const int w = sketch ? 128 : kCanvasWidth, h = sketch ? 96 : kCanvasHeight;
    const int taps = sketch ? 2 : 16;
    toolkit::Image image = cropView(*a, shot.viewA, kScreenAspect, w, h, taps);
    // A negative photoB means there is no second photo; at blend 0 it would not show, so it is not
    // even decoded.
    if (shot.photoB >= 0 && shot.blend > 0.0) {
        const toolkit::Image* b = photo(shot.photoB, error);
        if (!b) return false;
        const toolkit::Image other = cropView(*b, shot.viewB, kScreenAspect, w, h, taps);
        // Both crops have the same size, so their bytes pair up by index: at blend 0.25, 200 and
        // 100 give 175.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>(
                std::lround(image.pixels[i] * (1.0 - shot.blend) + other.pixels[i] * shot.blend));
    }
    *out = std::move(image);
    return true;
}

}  // namespace assets
