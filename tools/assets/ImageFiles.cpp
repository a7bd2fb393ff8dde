/*
 * Converts between 8-bit pixel images and picture files: JPEG and TGA are encoded into byte
 * vectors in memory, and a picture is read from disk as RGB. The encoders report failure by
 * throwing, the loader by returning false.
 */
#include "ImageFiles.h"

#include <turbojpeg.h>

#include <stdexcept>

#include "gfx/TextureFile.h"

namespace assets {

std::vector<std::uint8_t> encodeJpeg(const toolkit::Image& image, int quality) {
    tjhandle handle = tjInitCompress();
    if (!handle) throw std::runtime_error("JPEG encoder could not start");
    // Any channel count other than 1 or 3 is read as RGBA, whose alpha the JPEG does not keep.
    // Colour is stored at full resolution (4:4:4).
    const int format = image.channels == 1 ? TJPF_GRAY : image.channels == 3 ? TJPF_RGB : TJPF_RGBA;
    const int subsampling = image.channels == 1 ? TJSAMP_GRAY : TJSAMP_444;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A null `out` lets the library allocate the buffer, and the pitch of 0 means rows without
    // padding. The failure is kept until the buffer and handle are released, so that the throw
    // leaks neither.
    const int failed = tjCompress2(handle, image.pixels.data(), image.width, 0, image.height, format, &out, &size,
                                   subsampling, quality, TJFLAG_ACCURATEDCT);
    std::vector<std::uint8_t> bytes;
    if (!failed) bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    if (failed) throw std::runtime_error("JPEG encoding failed");
    return bytes;
}

std::vector<std::uint8_t> encodeTga(const toolkit::Image& rgba) {
    if (rgba.channels != 4) throw std::runtime_error("TGA writer takes RGBA images");
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2;  // uncompressed true colour
    // Sizes are 16-bit, low byte first: a width of 1000 is stored as 0xE8, 0x03, and neither side
    // may pass 65535.
    bytes[12] = static_cast<std::uint8_t>(rgba.width & 0xFF);
    bytes[13] = static_cast<std::uint8_t>(rgba.width >> 8);
    bytes[14] = static_cast<std::uint8_t>(rgba.height & 0xFF);
    bytes[15] = static_cast<std::uint8_t>(rgba.height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;  // 8 alpha bits, rows stored top first
    bytes.reserve(bytes.size() + rgba.pixels.size());
    for (std::size_t i = 0; i < rgba.pixels.size(); i += 4) {
        bytes.push_back(rgba.pixels[i + 2]);  // TGA stores blue, green, red, alpha
        bytes.push_back(rgba.pixels[i + 1]);
        bytes.push_back(rgba.pixels[i]);
        bytes.push_back(rgba.pixels[i + 3]);
    }
    return bytes;
}

bool loadRgb(const std::string& path, toolkit::Image* out, std::string* error) {
    gfx::TextureImage texture;
    if (!gfx::loadTextureFile(path.c_str(), &texture, error)) return false;
    *out = toolkit::Image(static_cast<int>(texture.width), static_cast<int>(texture.height), 3);
    // Alpha is dropped, not blended, so transparent pixels keep their stored colour.
    for (std::size_t i = 0, n = std::size_t{texture.width} * texture.height; i < n; ++i)
        for (int c = 0; c < 3; ++c) out->pixels[i * 3 + c] = texture.rgba[i * 4 + c];
    return true;
}

}  // namespace assets
