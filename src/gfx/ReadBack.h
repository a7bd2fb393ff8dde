#pragma once
// Reading pixels back from a device: a texture's top level or the back buffer, BGRA, top row first. The tools
// and the tests use it to write what was drawn.
//
// How it fails: an empty vector when the device cannot give the surface or its pixels.

#include <cstdint>
#include <vector>

#include "gfx/Device.h"

namespace gfx {

std::vector<std::uint8_t> readTexturePixels(Device& device, TextureId texture, std::uint32_t* width = nullptr,
                                            std::uint32_t* height = nullptr);
std::vector<std::uint8_t> readBackBufferPixels(Device& device, std::uint32_t* width = nullptr,
                                               std::uint32_t* height = nullptr);

}  // namespace gfx
