/*
 * Computes brightness and difference figures straight from the bytes of a frame. Contrast goes
 * through linear light: a table decodes each byte, the weighted sum gives a luminance, and means
 * of these are compared as a ratio. The histogram and percentile stay with the coded bytes, so a
 * luma from them is not comparable with a luminance.
 */
#include "FrameMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace measure {

namespace {

struct LinearTable {
    double value[256];
    LinearTable() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            // The sRGB decoding curve: bytes up to 10 (10 / 255 = 0.039) fall on the straight
            // part, 11 and above on the power.
            value[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
    }
};

const LinearTable& linear() {
    static const LinearTable table;
    return table;
}

}  // namespace

double relativeLuminance(const std::uint8_t* rgb) {
    const LinearTable& t = linear();
    return 0.2126 * t.value[rgb[0]] + 0.7152 * t.value[rgb[1]] + 0.0722 * t.value[rgb[2]];
}

double meanLuminance(const std::uint8_t* rgb, const std::vector<std::uint32_t>& pixels) {
    // No pixels counts as black and avoids dividing by zero.
    if (pixels.empty()) return 0.0;
    double sum = 0.0;
    for (std::uint32_t p : pixels) sum += relativeLuminance(rgb + std::size_t{p} * 3);
    return sum / static_cast<double>(pixels.size());
}

double contrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

std::array<std::uint32_t, 256> lumaHistogram(const std::uint8_t* rgb, std::size_t pixels) {
    std::array<std::uint32_t, 256> h{};
    for (std::size_t i = 0; i < pixels; ++i, rgb += 3) {
        // Integer weights summing to 65536: 0.2126, 0.7152, 0.0722.
        const std::uint32_t y = (13933u * rgb[0] + 46871u * rgb[1] + 4732u * rgb[2] + 32768u) >> 16;
        // White gives 255 * 65536 + 32768, which shifts down to 255.
        ++h[std::min<std::uint32_t>(y, 255)];
    }
    return h;
}

int percentile(const std::array<std::uint32_t, 256>& histogram, double share) {
    std::uint64_t total = 0;
    for (std::uint32_t c : histogram) total += c;
    const double wanted = share * static_cast<double>(total);
    std::uint64_t below = 0;
    for (int i = 0; i < 256; ++i) {
        below += histogram[static_cast<std::size_t>(i)];
        // Strictly more than the share: for one pixel each at 10, 20, 30 and 40, a share of 0.5
        // wants 2 and returns 30. An empty histogram or a share of 1 never passes the test and
        // gives 255.
        if (static_cast<double>(below) > wanted) return i;
    }
    return 255;
}

double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int d = int{a[i]} - int{b[i]};
        sum += static_cast<std::uint64_t>(d * d);
    }
    // Also catches zero bytes, which would otherwise divide by zero below.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    const double mse = static_cast<double>(sum) / static_cast<double>(bytes);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace measure
