/*
 * Encodes the whole PNG in memory before handing it to writeFileAtomically(), so an encoding
 * failure is found before the target's folder is touched.
 */
#include "toolkit/PngFile.h"

#include <stb_image_write.h>

#include "toolkit/AtomicFile.h"

namespace toolkit {

std::vector<std::uint8_t> encodePng(const Image& image) {
    std::vector<std::uint8_t> bytes;
    // The size must match exactly because the encoder reads width * height * channels bytes
    // through a bare pointer.
    if (image.empty() || image.channels > 4 || image.pixels.size() != std::size_t(image.width) * image.height * image.channels)
        return bytes;
    // Captures nothing, so it converts to the plain function pointer stb takes; the output vector
    // arrives through `context`.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* from = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), from, from + size);
    };
    if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, image.channels, image.pixels.data(),
                                image.width * image.channels))
        bytes.clear();
    return bytes;
}

bool writePng(const std::string& path, const Image& image, FileError* error) {
    if (image.empty()) {
        *error = {path, "no pixels to write"};
        return false;
    }
    const std::vector<std::uint8_t> png = encodePng(image);
    // Empty bytes are encodePng()'s only sign of failure.
    if (png.empty()) {
        *error = {path, "cannot encode the PNG"};
        return false;
    }
    return writeFileAtomically(path, png, error);
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
    FileError failure;
    if (writePng(path, image, &failure)) return true;
    *error = failure.message();
    return false;
}

}  // namespace toolkit
