// Fuzzes the picture decoders as the programs load them: the texture loader of the player and the painter's
// brush and paper (the header read, the limits, the TGA walk, then stb_image at four channels), and the
// painter's photo loader (from a file, at three channels). A success must hold exactly the pixels of the size
// its header gives; a failure must say why and keep nothing.
//
// Only pictures of up to kDecodedPixels are decoded: the limits let a few bytes claim 16384 pixels a side, which
// would make each run take a gigabyte and seconds (the limits themselves are unit-tested). Their headers are
// still read and, for TGA, walked.

#include <stb_image.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/PictureHeader.h"
#include "gfx/TextureFile.h"
#include "paint/Picture.h"

namespace {

constexpr std::uint64_t kDecodedPixels = 1u << 16;  // 256 x 256: every path of the decoders, quickly

// One scratch file for the photo loader, which reads from a path, removed at exit.
struct ScratchFile {
    ScratchFile() {
        char pattern[] = "/tmp/tessary-fuzz-picture-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        path = pattern;
    }
    ~ScratchFile() { unlink(path.c_str()); }
    void write(const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
    }
    std::string path;
};

void checkTexture(const std::uint8_t* data, std::size_t size) {
    gfx::PictureHeader header;
    std::string why;
    if (!gfx::readPictureHeader(data, size, &header, &why)) {
        if (why.empty()) __builtin_trap();
        return;
    }
    if (header.width == 0 || header.height == 0) __builtin_trap();
    why.clear();
    if (header.format == gfx::PictureFormat::Tga && !gfx::checkTgaData(data, size, &why) && why.empty())
        __builtin_trap();
    if (header.format == gfx::PictureFormat::Png && !gfx::checkPngChunks(data, size, &why) && why.empty())
        __builtin_trap();
    if (std::uint64_t{header.width} * header.height > kDecodedPixels) return;

    gfx::TextureImage image;
    std::string error;
    if (gfx::decodeTextureFile(data, size, &image, &error)) {
        if (image.width != header.width || image.height != header.height ||
            image.rgba.size() != std::size_t{image.width} * image.height * 4)
            __builtin_trap();
    } else if (error.empty() || !image.rgba.empty()) {
        __builtin_trap();
    }
}

void checkPhoto(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile file;
    // The photo loader hands a PNG to the decoder unwalked, which first sets aside what a damaged chunk claims
    // (up to 4 GB, which the sanitizers then map and clear: seconds a run); the texture loader refuses those.
    gfx::PictureHeader header;
    std::string why;
    if (gfx::readPictureHeader(data, size, &header, &why) && header.format == gfx::PictureFormat::Png &&
        !gfx::checkPngChunks(data, size, &why))
        return;
    int width = 0, height = 0, channels = 0;
    if (size <= 0x7FFFFFFF && stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) &&
        std::uint64_t(width) * std::uint64_t(height) > kDecodedPixels)
        return;
    file.write(data, size);
    std::string error;
    const bool probed = paint::probePicture(file.path, &error);
    if (!probed && error.find(file.path) == std::string::npos) __builtin_trap();
    paint::Image photo;
    error.clear();
    if (paint::loadPicture(file.path, &photo, &error)) {
        if (!probed || photo.width <= 0 || photo.height <= 0 ||
            photo.rgb.size() != std::size_t(photo.width) * std::size_t(photo.height) * 3)
            __builtin_trap();
    } else if (error.find(file.path) == std::string::npos || !photo.empty()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkTexture(data, size);
    checkPhoto(data, size);
    return 0;
}
