#include "toolkit/WholeFile.h"

#include "toolkit/RegularFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace toolkit {

namespace {

std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

bool fail(FileError* error, const std::string& path, std::string why, std::vector<std::uint8_t>* bytes) {
    bytes->clear();
    *error = {path, std::move(why)};
    return false;
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, FileError* error,
                   std::uint64_t maxBytes) {
    bytes->clear();
    std::string why;
    std::FILE* file = openRegularFile(path.c_str(), &why);
    if (!file) return fail(error, path, why, bytes);
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        why = std::strerror(errno);
        std::fclose(file);
        return fail(error, path, why, bytes);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const auto tooLong = [&](std::uint64_t length) {
        std::fclose(file);
        return fail(error, path, "it is " + sizeText(length) + " long, more than the " + sizeText(maxBytes) +
                                     " it may be",
                    bytes);
    };
    if (size > maxBytes) return tooLong(size);
    bytes->reserve(static_cast<std::size_t>(size));
    // Read until the end whatever the size said: some files (those of /proc) have no size worth trusting.
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n > 0 && bytes->size() + n > maxBytes) return tooLong(bytes->size() + n);
        bytes->insert(bytes->end(), chunk, chunk + n);
        if (n < sizeof chunk) break;
    }
    const bool failed = std::ferror(file) != 0;
    why = failed ? std::strerror(errno) : "";
    std::fclose(file);
    if (failed) return fail(error, path, why, bytes);
    return true;
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error,
                   std::uint64_t maxBytes) {
    FileError failure;
    if (readWholeFile(path, bytes, &failure, maxBytes)) return true;
    *error = failure.message();
    return false;
}

}  // namespace toolkit
