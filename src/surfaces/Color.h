#pragma once
// A 32-bit colour word with the byte layout the device and the stroke files use: in memory blue, green, red,
// alpha; as an integer alpha in bits 24-31, red 16-23, green 8-15, blue 0-7. Default: opaque black.

#include <cstdint>

namespace surfaces {

struct Color {
    std::uint32_t value = 0xFF000000u;

    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t word) : value(word) {}
    static constexpr Color fromBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
        return Color((std::uint32_t{alpha} << 24) | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue);
    }

    constexpr std::uint8_t blue() const { return static_cast<std::uint8_t>(value); }
    constexpr std::uint8_t green() const { return static_cast<std::uint8_t>(value >> 8); }
    constexpr std::uint8_t red() const { return static_cast<std::uint8_t>(value >> 16); }
    constexpr std::uint8_t alpha() const { return static_cast<std::uint8_t>(value >> 24); }

    constexpr void setBlue(std::uint8_t b) { value = (value & 0xFFFFFF00u) | b; }
    constexpr void setGreen(std::uint8_t g) { value = (value & 0xFFFF00FFu) | (std::uint32_t{g} << 8); }
    constexpr void setRed(std::uint8_t r) { value = (value & 0xFF00FFFFu) | (std::uint32_t{r} << 16); }
    constexpr void setAlpha(std::uint8_t a) { value = (value & 0x00FFFFFFu) | (std::uint32_t{a} << 24); }

    friend constexpr bool operator==(Color a, Color b) { return a.value == b.value; }
};
static_assert(sizeof(Color) == 4);

}  // namespace surfaces
