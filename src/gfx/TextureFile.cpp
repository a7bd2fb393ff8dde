#include "gfx/TextureFile.h"

#include <stb_image.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gfx {

namespace {

// Why the file cannot be read at all (the system's reason), or empty when it can.
std::string unreadable(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return std::strerror(errno);
    struct stat info {};
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    std::fclose(file);
    if (regular) return "";
    return S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
}

}  // namespace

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
        why = unreadable(path);
        if (why.empty()) {
            const char* reason = stbi_failure_reason();
            why = std::string("not a JPEG, TGA or PNG picture that can be read (") +
                  (reason ? reason : "cannot be decoded") + ")";
        }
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
