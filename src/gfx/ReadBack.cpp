/*
 * Fetches a surface handle, for level 0 of a texture or for the back buffer, and passes it to one
 * shared reader that asks for the size, reads four bytes a pixel and gives the handle back, so
 * callers have nothing to release.
 */
#include "gfx/ReadBack.h"

namespace gfx {

namespace {

// The surface's pixels; the surface is released either way.
std::vector<std::uint8_t> readSurface(Device& device, SurfaceId surface, std::uint32_t* width,
                                      std::uint32_t* height) {
    std::vector<std::uint8_t> pixels;
    SurfaceDesc desc;
    if (succeeded(device.getSurfaceDesc(surface, &desc))) {
        pixels.resize(std::size_t{desc.width} * desc.height * 4);
        // A failed read is told by the empty vector alone: width and height are still set, as the
        // size was known by then. If the description fails, they stay untouched.
        if (failed(device.readPixels(surface, pixels.data()))) pixels.clear();
        if (width) *width = desc.width;
        if (height) *height = desc.height;
    }
    device.release(surface);
    return pixels;
}

}  // namespace

std::vector<std::uint8_t> readTexturePixels(Device& device, TextureId texture, std::uint32_t* width,
                                            std::uint32_t* height) {
    SurfaceId surface = SurfaceId::None;
    if (failed(device.getSurfaceLevel(texture, 0, &surface))) return {};
    return readSurface(device, surface, width, height);
}

std::vector<std::uint8_t> readBackBufferPixels(Device& device, std::uint32_t* width, std::uint32_t* height) {
    SurfaceId back = SurfaceId::None;
    if (failed(device.getBackBuffer(&back))) return {};
    return readSurface(device, back, width, height);
}

}  // namespace gfx
