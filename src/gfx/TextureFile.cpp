#include "gfx/TextureFile.h"

#include <stb_image.h>

namespace gfx {

bool loadTextureFile(const char* path, TextureImage* out, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    if (!path || !*path) {
        why = "no file name";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path, &width, &height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        why = std::string(path) + ": " + (reason ? reason : "cannot be decoded");
        return false;
    }
    out->width = static_cast<std::uint32_t>(width);
    out->height = static_cast<std::uint32_t>(height);
    const std::size_t bytes = std::size_t{out->width} * out->height * 4;
    out->rgba.assign(pixels, pixels + bytes);
    stbi_image_free(pixels);
    return true;
}

}  // namespace gfx
