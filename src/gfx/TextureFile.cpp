/*
 * Turns a picture file into RGBA pixels in two stages: loadTextureFile reads the bytes under a
 * size cap, then decodeTextureFile checks the header, the side limits and the format's own
 * structure before stb_image decodes them. The output is written only after the last check, so a
 * failure leaves the caller's image as it was.
 */
#include "gfx/TextureFile.h"

#include <stb_image.h>

#include <climits>

#include "gfx/PictureHeader.h"
#include "toolkit/WholeFile.h"

namespace gfx {

bool loadTextureFile(const char* path, TextureImage* out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    toolkit::FileError failure;
    if (!toolkit::readWholeFile(path ? path : "", &bytes, &failure, kMaxTextureFileBytes)) {
        if (error) *error = failure.why;
        return false;
    }
    return decodeTextureFile(bytes.data(), bytes.size(), out, error);
}

bool decodeTextureFile(const std::uint8_t* bytes, std::size_t size, TextureImage* out, std::string* error) {
    std::string ignored;
    // Lets the code below write a reason whether or not the caller wants one.
    std::string& why = error ? *error : ignored;
    PictureHeader header;
    std::string reason;
    if (!readPictureHeader(bytes, size, &header, &reason)) {
        why = "not a JPEG, TGA or PNG picture that can be read (" + reason + ")";
        return false;
    }
    if (header.width > kMaxTextureSide || header.height > kMaxTextureSide) {
        why = "it is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
              " pixels, larger than the " + std::to_string(kMaxTextureSide) + " pixels a side a texture may have";
        return false;
    }
    if (header.format == PictureFormat::Tga && !checkTgaData(bytes, size, &why)) return false;
    if (header.format == PictureFormat::Png && !checkPngChunks(bytes, size, &why)) return false;
    // stb_image takes the length as an int. The cap in loadTextureFile, 16384 * 16384 * 4 +
    // 1048576 = 1074790400 bytes, stays below that limit, but a direct caller's buffer may not.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        why = "it is too long for the picture decoder";
        return false;
    }

    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb_image return four bytes per pixel whatever the file holds, which the
    // copy below relies on.
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) {
        const char* decoder = stbi_failure_reason();
        why = std::string("not a JPEG, TGA or PNG picture that can be read (") +
              (decoder ? decoder : "cannot be decoded") + ")";
        return false;
    }
    // The decoder read the same header; should it ever disagree, its pixels are not the picture checked above.
    if (static_cast<std::uint32_t>(width) != header.width || static_cast<std::uint32_t>(height) != header.height) {
        stbi_image_free(pixels);
        why = "the picture decoder read another size than its header gives";
        return false;
    }
    out->width = header.width;
    out->height = header.height;
    const std::size_t n = std::size_t{out->width} * out->height * 4;
    out->rgba.assign(pixels, pixels + n);
    stbi_image_free(pixels);
    return true;
}

}  // namespace gfx
