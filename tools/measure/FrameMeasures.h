#pragma once
// The figures taken from one frame (RGB bytes, rows top first) or from two frames in a row: the luminance
// contrast of text against its surroundings (as accessibility guidelines define it: relative luminances of the
// sRGB colours, (lighter + 0.05) / (darker + 0.05)), the frame's luma percentiles (the range a viewer sees), and
// the PSNR between two frames (how much one frame changes the picture).

#include <array>
#include <cstdint>
#include <vector>

namespace measure {

// Relative luminance 0..1 of an sRGB colour.
double relativeLuminance(const std::uint8_t* rgb);
// The mean relative luminance of the pixels listed.
double meanLuminance(const std::uint8_t* rgb, const std::vector<std::uint32_t>& pixels);
// (lighter + 0.05) / (darker + 0.05): 1 for equal luminances, 21 for black on white.
double contrastRatio(double a, double b);

// Luma (0.2126 R + 0.7152 G + 0.0722 B, rounded) of every pixel, counted.
std::array<std::uint32_t, 256> lumaHistogram(const std::uint8_t* rgb, std::size_t pixels);
// The luma below which `share` (0..1) of the counted pixels lie.
int percentile(const std::array<std::uint32_t, 256>& histogram, double share);

// 10 log10(255^2 / mean squared difference) over every byte; infinity for identical frames.
double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes);

}  // namespace measure
