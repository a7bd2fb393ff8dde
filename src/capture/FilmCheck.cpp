/*
 * Counts the video frames an MP4 file claims to hold by walking its nested boxes, without touching
 * the media data. countVideoFrames() steps through the top-level boxes on disk, reading only their
 * headers, and notes where 'moov' lies. It then loads that one box and searches it in memory with
 * forEachBox() and child(), adding up the sample counts that videoSamples() finds in each track.
 * checkFilm() compares the total with the number expected. Sizes come from the file itself, so
 * each is checked against the bytes left before it is used.
 */
#include "capture/FilmCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace capture {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
    // The casts come first because a byte is promoted to signed int, where shifting 0x80 or more
    // by 24 would overflow. The bytes 00 00 01 00 give 256.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint64_t bigEndian64(const std::uint8_t* p) {
    return (std::uint64_t(bigEndian32(p)) << 32) | bigEndian32(p + 4);
}

// A box's four-letter type as text, for messages (bytes that are not letters as '?').
std::string typeName(const std::uint8_t* p) {
    std::string name(reinterpret_cast<const char*>(p), 4);
    for (char& c : name)
        if (c < 32 || c > 126) c = '?';
    return name;
}

// Loops because pread may deliver less than asked. Reaching the end of the file before `size`
// bytes counts as failure.
bool readAt(int fd, std::uint64_t offset, std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Calls `visit(type, payload, size)` for each box in `bytes` (boxes inside a box's payload). False when the
// boxes do not fill `bytes` exactly.
bool forEachBox(const std::uint8_t* bytes, std::size_t size,
                const std::function<bool(std::string_view, const std::uint8_t*, std::size_t)>& visit) {
    std::size_t at = 0;
    while (at < size) {
        // One to seven bytes left over cannot hold a size and a type, so the boxes do not fill the
        // range.
        if (size - at < 8) return false;
        // The stored size includes the header. 1 means that the real size follows the type as 64
        // bits, making the header 16 bytes; 0 means the box runs to the end of the range.
        std::uint64_t boxSize = bigEndian32(bytes + at);
        std::size_t header = 8;
        if (boxSize == 1) {
            if (size - at < 16) return false;
            boxSize = bigEndian64(bytes + at + 8);
            header = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        // A size below the header's would make the payload length wrap around and could keep `at`
        // from advancing. Comparing with `size - at`, not adding to `at`, avoids overflow for huge
        // 64-bit sizes. A size of exactly 8 is a valid box with an empty payload.
        if (boxSize < header || boxSize > size - at) return false;
        const std::string_view type(reinterpret_cast<const char*>(bytes + at + 4), 4);
        if (!visit(type, bytes + at + header, static_cast<std::size_t>(boxSize) - header)) return false;
        at += static_cast<std::size_t>(boxSize);
    }
    return true;
}

// The box of `type` directly inside `bytes`, or null.
const std::uint8_t* child(const std::uint8_t* bytes, std::size_t size, std::string_view type, std::size_t* childSize) {
    // The first match wins, and *childSize is written only when there is one. The pointer leads
    // into `bytes`, so it is valid only as long as they are.
    const std::uint8_t* found = nullptr;
    forEachBox(bytes, size, [&](std::string_view t, const std::uint8_t* payload, std::size_t n) {
        if (t == type && !found) {
            found = payload;
            *childSize = n;
        }
        return true;
    });
    return found;
}

// The samples of one track ('trak' payload) when it is a video track; -1 for any other track, -2 when it is
// damaged.
long long videoSamples(const std::uint8_t* trak, std::size_t size) {
    std::size_t n = 0, hdlrSize = 0, minfSize = 0, stblSize = 0, sizesSize = 0;
    const std::uint8_t* mdia = child(trak, size, "mdia", &n);
    if (!mdia) return -2;
    const std::uint8_t* hdlr = child(mdia, n, "hdlr", &hdlrSize);
    // Version and flags, a predefined word, then the handler type.
    if (!hdlr || hdlrSize < 12) return -2;
    // The type is at bytes 8 to 11, hence the minimum of 12 above. A sound track leaves here,
    // before its sample tables are looked at.
    if (std::memcmp(hdlr + 8, "vide", 4) != 0) return -1;
    const std::uint8_t* minf = child(mdia, n, "minf", &minfSize);
    const std::uint8_t* stbl = minf ? child(minf, minfSize, "stbl", &stblSize) : nullptr;
    if (!stbl) return -2;
    // 'stsz': version and flags, the size of every sample (0: each has its own), the count. 'stz2', the compact
    // form: version and flags, three reserved bytes and the field size, the count.
    if (const std::uint8_t* sizes = child(stbl, stblSize, "stsz", &sizesSize))
        return sizesSize < 12 ? -2 : static_cast<long long>(bigEndian32(sizes + 8));
    // The count sits at bytes 8 to 11 in both forms, so the same length check and offset serve
    // here.
    if (const std::uint8_t* sizes = child(stbl, stblSize, "stz2", &sizesSize))
        return sizesSize < 12 ? -2 : static_cast<long long>(bigEndian32(sizes + 8));
    return -2;
}

// Closes the file on every return of countVideoFrames(). It takes over the descriptor before
// open()'s result is checked, so it must accept a negative one.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

// Writes *frames only on success and *why only on failure.
bool countVideoFrames(const std::string& path, std::uint64_t* frames, std::string* why) {
    const FileCloser file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (file.fd < 0 || fstat(file.fd, &st) != 0) {
        *why = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    if (fileSize == 0) {
        *why = "it is empty";
        return false;
    }
    // The top-level boxes, from their headers alone: 'ftyp' first, and together exactly the file.
    std::uint64_t at = 0, moovAt = 0, moovSize = 0;
    bool media = false;
    while (at < fileSize) {
        std::uint8_t header[16];
        // The first box is tested separately so that a text file, or one under 8 bytes, is
        // reported as no MP4 at all and not as one cut short.
        if (at == 0 && (fileSize < 8 || !readAt(file.fd, 0, header, 8) || std::memcmp(header + 4, "ftyp", 4) != 0)) {
            *why = "it is not an MP4 file (it does not begin with an 'ftyp' box)";
            return false;
        }
        if (fileSize - at < 8 || !readAt(file.fd, at, header, 8)) {
            *why = "it is cut short (in a box header at byte " + std::to_string(at) + ")";
            return false;
        }
        std::uint64_t boxSize = bigEndian32(header);
        std::uint64_t headerSize = 8;
        if (boxSize == 1) {
            // The long size is read into the second half of `header`, leaving the type at bytes 4
            // to 7 in place for the tests and messages below.
            if (fileSize - at < 16 || !readAt(file.fd, at + 8, header + 8, 8)) {
                *why = "it is cut short (in a box header at byte " + std::to_string(at) + ")";
                return false;
            }
            boxSize = bigEndian64(header + 8);
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = fileSize - at;
        }
        // For example, in a file of 1,000 bytes a box at 32 may take at most 968; a stored size of
        // 2,000 means the end is missing. The lower bound also guarantees that the loop advances.
        if (boxSize < headerSize || boxSize > fileSize - at) {
            *why = "it is cut short (its '" + typeName(header + 4) + "' box runs past the end)";
            return false;
        }
        if (std::memcmp(header + 4, "moov", 4) == 0) {
            moovAt = at + headerSize;
            moovSize = boxSize - headerSize;
        }
        media = media || std::memcmp(header + 4, "mdat", 4) == 0;
        at += boxSize;
    }
    // A size of 0 covers both a missing 'moov' and one with nothing in it.
    if (moovSize == 0 || !media) {
        *why = std::string("it has no ") + (moovSize == 0 ? "index ('moov' box)" : "media data ('mdat' box)");
        return false;
    }
    // Checked before the allocation below, so that a damaged size cannot demand huge amounts of
    // memory. The limit is 67,108,864 bytes.
    if (moovSize > kMaxIndexBytes) {
        *why = "its index ('moov' box) is " + std::to_string(moovSize) + " bytes, more than a film of ours has";
        return false;
    }
    std::vector<std::uint8_t> moov(static_cast<std::size_t>(moovSize));
    if (!readAt(file.fd, moovAt, moov.data(), moov.size())) {
        *why = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    std::uint64_t count = 0;
    int videoTracks = 0;
    bool damaged = false;
    const bool tiled = forEachBox(moov.data(), moov.size(), [&](std::string_view type, const std::uint8_t* p,
                                                                std::size_t n) {
        if (type != "trak") return true;
        const long long samples = videoSamples(p, n);
        // The visitor goes on after a damaged track and only remembers it; the whole file is
        // refused after the walk. Tracks that are not video return -1 and change neither the count
        // nor the damage flag.
        damaged = damaged || samples == -2;
        if (samples >= 0) {
            ++videoTracks;
            count += static_cast<std::uint64_t>(samples);
        }
        return true;
    });
    if (!tiled || damaged) {
        *why = "its index ('moov' box) is damaged";
        return false;
    }
    // Tracks are counted apart from frames: a video track with no samples passes here with a count
    // of 0, while a file with sound alone is refused.
    if (videoTracks == 0) {
        *why = "it has no video track";
        return false;
    }
    *frames = count;
    return true;
}

// A file that cannot be counted fails with countVideoFrames()'s own reason; a differing count,
// whether lower or higher, gets the message below.
bool checkFilm(const std::string& path, std::uint64_t expected, std::string* why) {
    std::uint64_t frames = 0;
    if (!countVideoFrames(path, &frames, why)) return false;
    if (frames != expected) {
        *why = "it holds " + std::to_string(frames) + " frames, not the " + std::to_string(expected) +
               " that were sent";
        return false;
    }
    return true;
}

}  // namespace capture
