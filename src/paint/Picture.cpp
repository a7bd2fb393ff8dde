/*
 * Decodes picture files through stb_image into float RGB images and resizes them. Probing and
 * loading both go through openPicture, which checks the header and pixel count before any pixels
 * are decoded. fitToCanvas and resample differ in the source rectangle they choose; both pass it
 * to resampleRegion, which gets weights for each axis from axisTaps and applies them across, then
 * down.
 */
#include "paint/Picture.h"

#include <stb_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>


namespace paint {

namespace {

// unique_ptr calls this only for a non-null file, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// How the source samples of one output sample are weighed along one axis.
struct Tap {
    int first = 0;
    std::vector<float> weights;  // for sources first, first + 1, ...
};

// Output i covers source [start + i * step, start + (i + 1) * step). Where a step spans a source sample or more,
// the output is the area average of what it covers; where it spans less, it is interpolated between the two
// nearest samples. Sources stay inside [0, size).
std::vector<Tap> axisTaps(double start, double length, int outputs, int size) {
    std::vector<Tap> taps(static_cast<std::size_t>(outputs));
    const double step = length / outputs;
    for (int i = 0; i < outputs; ++i) {
        Tap& tap = taps[static_cast<std::size_t>(i)];
        if (step >= 1.0) {
            const double a = start + i * step;
            const double b = a + step;
            const int first = std::clamp(static_cast<int>(std::floor(a)), 0, size - 1);
            // The - 1 leaves out sample b when b is whole. With step 2.5 and start 0, output 1
            // covers 2.5 to 5, so samples 2 to 4 weigh 0.5, 1, 1 and end as 0.2, 0.4, 0.4.
            const int last = std::clamp(static_cast<int>(std::ceil(b)) - 1, first, size - 1);
            tap.first = first;
            double total = 0.0;
            for (int s = first; s <= last; ++s) {
                const double w = std::max(0.0, std::min(b, s + 1.0) - std::max(a, double(s)));
                tap.weights.push_back(static_cast<float>(w));
                total += w;
            }
            // The clamps can leave only a sample that the span does not touch; it then takes the
            // full weight, which avoids dividing by zero.
            if (total <= 0.0) {
                tap.weights.assign(tap.weights.size(), 0.0f);
                tap.weights[0] = 1.0f;
            } else {
                // Weights sum to 1, so a span cut off at the picture's edge does not darken.
                for (float& w : tap.weights) w = static_cast<float>(w / total);
            }
        } else {
            // Sample s has its centre at s + 0.5, hence the - 0.5. Doubling 2 samples to 4, output
            // 1 lands at 1.5 x 0.5 - 0.5 = 0.25 and mixes 0.75 of sample 0 with 0.25 of sample 1.
            const double centre = std::clamp(start + (i + 0.5) * step - 0.5, 0.0, double(size - 1));
            // Stopping at size - 2 keeps first + 1 in range; at the last sample f is then 1.
            const int first = std::min(static_cast<int>(std::floor(centre)), std::max(size - 2, 0));
            const double f = centre - first;
            tap.first = first;
            if (size == 1) {
                tap.weights = {1.0f};
            } else {
                tap.weights = {static_cast<float>(1.0 - f), static_cast<float>(f)};
            }
        }
    }
    return taps;
}

Image resampleRegion(const Image& image, double x0, double y0, double w, double h, int width, int height) {
    const std::vector<Tap> across = axisTaps(x0, w, width, image.width);
    const std::vector<Tap> down = axisTaps(y0, h, height, image.height);
    // Rows first: every source row that any output row needs, resampled across.
    Image rows(width, image.height);
    // Covers the full source height, so rows keep their source numbers and tap.first indexes them
    // directly in the second pass.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[static_cast<std::size_t>(x)];
            float sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const float* p = image.at(tap.first + static_cast<int>(k), y);
                for (int c = 0; c < 3; ++c) sum[c] += tap.weights[k] * p[c];
            }
            std::copy(sum, sum + 3, rows.at(x, y));
        }
    }
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        const Tap& tap = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const float* p = rows.at(x, tap.first + static_cast<int>(k));
                for (int c = 0; c < 3; ++c) sum[c] += tap.weights[k] * p[c];
            }
            std::copy(sum, sum + 3, out.at(x, y));
        }
    }
    return out;
}

// Opens `path` and checks its header; the file is left at its start.
std::unique_ptr<std::FILE, FileCloser> openPicture(const std::string& path, std::string* error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *error = path + ": cannot open: " + std::strerror(errno);
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    // Reads the header without decoding and puts the file position back, so loadPicture can decode
    // from the same handle.
    if (!stbi_info_from_file(file.get(), &width, &height, &channels)) {
        const char* reason = stbi_failure_reason();
        *error = path + ": not a picture this program reads (PNG or JPEG)" +
                 (reason ? std::string(" (") + reason + ")" : std::string());
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        *error = path + ": the picture has no pixels";
        return nullptr;
    }
    // Widened before multiplying: 70000 x 70000 is 4.9 billion, beyond a 32-bit int.
    if (static_cast<long long>(width) * height > kMaxPicturePixels) {
        *error = path + ": " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        return nullptr;
    }
    return file;
}

}  // namespace

// Success means the header passed; decoding can still fail in loadPicture.
bool probePicture(const std::string& path, std::string* error) {
    return openPicture(path, error) != nullptr;
}

bool loadPicture(const std::string& path, Image* out, std::string* error) {
    const std::unique_ptr<std::FILE, FileCloser> file = openPicture(path, error);
    if (!file) return false;
    int width = 0, height = 0, channels = 0;
    // The final 3 asks for red, green and blue whatever the file holds; channels still reports the
    // file's own count.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_file(file.get(), &width, &height, &channels, 3),
                                                     stbi_image_free);
    if (!pixels || width <= 0 || height <= 0) {
        const char* reason = stbi_failure_reason();
        *error = path + ": cannot decode the picture" + (reason ? std::string(" (") + reason + ")" : std::string());
        return false;
    }
    Image image(width, height);
    const std::size_t n = image.rgb.size();
    for (std::size_t i = 0; i < n; ++i) image.rgb[i] = pixels.get()[i];
    *out = std::move(image);
    return true;
}

Image fitToCanvas(const Image& photo, int width, int height) {
    if (photo.empty()) return Image(width, height);
    // The screen is 4:3 whatever the canvas's own shape.
    double w = photo.width, h = photo.height;
    // Cross-multiplied to compare the shape with 4:3; the side that is too long is cut equally at
    // both ends. 1920 x 1080 gives 5760 > 4320, so w becomes 1440 and 240 columns go from each
    // side.
    if (w * 3.0 > h * 4.0) {
        w = h * 4.0 / 3.0;
    } else {
        h = w * 3.0 / 4.0;
    }
    return resampleRegion(photo, (photo.width - w) / 2.0, (photo.height - h) / 2.0, w, h, width, height);
}

// Uses the whole image, so a different shape is stretched, not cropped.
Image resample(const Image& image, int width, int height) {
    if (image.empty()) return Image(width, height);
    return resampleRegion(image, 0.0, 0.0, image.width, image.height, width, height);
}

}  // namespace paint
