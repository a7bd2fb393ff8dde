/*
 * Makes hidden windows for the device tests and moves pixels between devices, memory and PNG
 * files. Images are held as tightly packed BGRA bytes, four to a pixel, and colour words are split
 * or joined with blue in the lowest byte. The functions keep no state of their own except the
 * outcome of SDL's video start-up, which is shared by all windows.
 */
#include "support/GlContext.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "gfx/ReadBack.h"
#include "toolkit/PngFile.h"

namespace testing_support {

std::unique_ptr<platform::Window> hiddenWindow(std::string* error, int width, int height, bool openGl) {
    // The last argument 0 keeps a value that is already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // CTest sets it; a test run by hand may not
    // The video subsystem (and with it Mesa's driver) stays loaded for the whole test program: unloading it
    // after each test would leave the leak checker unable to name the GL libraries' own allocations, and
    // loading it again costs time.
    static const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The first attempt's result is kept, so after a failure later calls also end here without
    // trying again.
    if (!videoUp) {
        *error = std::string("SDL video initialisation failed: ") + SDL_GetError();
        return nullptr;
    }
    platform::WindowOptions options;
    options.title = "test";
    options.hidden = true;
    options.width = width;
    options.height = height;
    options.openGl = openGl;
    return platform::Window::create(options, error);
}

std::vector<std::uint8_t> readBackBuffer(gfx::Device& device) { return gfx::readBackBufferPixels(device); }

std::vector<std::uint8_t> readTexture(gfx::Device& device, gfx::TextureId texture, std::uint32_t* width,
                                      std::uint32_t* height) {
    return gfx::readTexturePixels(device, texture, width, height);
}

gfx::TextureId solidTexture(gfx::Device& device, gfx::ColorWord color) {
    constexpr std::uint32_t kSide = 64;
    std::vector<std::uint8_t> bgra(kSide * kSide * 4);
    // Lowest byte first gives BGRA: 0xFF302010 is stored as 10 20 30 FF.
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        for (int byte = 0; byte < 4; ++byte) bgra[i + byte] = static_cast<std::uint8_t>(color >> (8 * byte));
    gfx::TextureId texture = gfx::TextureId::None;
    if (gfx::failed(device.createTexture(kSide, kSide, 0, gfx::Format::A8R8G8B8, &texture))) return gfx::TextureId::None;
    device.fillTexture(texture, bgra.data());
    return texture;
}

std::uint32_t pixelAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    // With width 64, pixel (2, 1) starts at byte (1 * 64 + 2) * 4 = 264. The caller keeps x and y
    // inside the image; nothing is checked here.
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return std::uint32_t{bgra[i]} | std::uint32_t{bgra[i + 1]} << 8 | std::uint32_t{bgra[i + 2]} << 16 |
           std::uint32_t{bgra[i + 3]} << 24;
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& bgra, std::uint32_t width,
              std::uint32_t height) {
    // A buffer that is too short is refused; bytes beyond width * height * 4 are ignored.
    if (bgra.size() < std::size_t{width} * height * 4) return false;
    toolkit::Image rgba(static_cast<int>(width), static_cast<int>(height), 4);
    std::copy(bgra.begin(), bgra.begin() + static_cast<std::ptrdiff_t>(rgba.pixels.size()), rgba.pixels.begin());
    // Swapping bytes 0 and 2 of each pixel turns BGRA into the RGBA order of the image; green and
    // alpha stay put.
    for (std::size_t i = 0; i < rgba.pixels.size(); i += 4) std::swap(rgba.pixels[i], rgba.pixels[i + 2]);
    std::string error;
    return toolkit::writePng(path, rgba, &error);
}

}  // namespace testing_support
