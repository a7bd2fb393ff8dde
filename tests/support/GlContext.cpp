#include "support/GlContext.h"

#include <stb_image_write.h>

namespace testing_support {

gfx::TextureId solidTexture(gfx::Device& device, gfx::ColorWord color) {
    constexpr std::uint32_t kSide = 64;
    std::vector<std::uint8_t> bgra(kSide * kSide * 4);
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        for (int byte = 0; byte < 4; ++byte) bgra[i + byte] = static_cast<std::uint8_t>(color >> (8 * byte));
    gfx::TextureId texture = gfx::TextureId::None;
    if (gfx::failed(device.createTexture(kSide, kSide, 0, gfx::Format::A8R8G8B8, &texture))) return gfx::TextureId::None;
    device.fillTexture(texture, bgra.data());
    return texture;
}

std::uint32_t pixelAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return std::uint32_t{bgra[i]} | std::uint32_t{bgra[i + 1]} << 8 | std::uint32_t{bgra[i + 2]} << 16 |
           std::uint32_t{bgra[i + 3]} << 24;
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& bgra, std::uint32_t width,
              std::uint32_t height) {
    if (bgra.size() < std::size_t{width} * height * 4) return false;
    std::vector<std::uint8_t> rgba(bgra.begin(), bgra.begin() + std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                          static_cast<int>(width * 4)) != 0;
}

}  // namespace testing_support
