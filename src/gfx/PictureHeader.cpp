/*
 * Finds a picture's format and size in its leading bytes, and walks the data of a TGA or PNG
 * without decoding it. Formats with a signature are tried first; TGA has none, so its plausibility
 * test comes last, or it could claim other files. The two data checks are meant to run after the
 * header was read: the PNG walk starts behind the signature without looking at it again. A failure
 * returns false with a phrase in why, which success leaves untouched; the size fields may already
 * be filled when a zero size is refused.
 */
#include "gfx/PictureHeader.h"

#include <algorithm>

namespace gfx {

namespace {

// The readers build numbers byte by byte, so neither alignment nor the machine's byte order
// matters; the caller must have checked that the bytes exist. The bytes 01 2C are 300 to be16, and
// 2C 01 are 300 to le16.
std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
std::uint32_t be32(const std::uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t{p[1]} << 8 | p[0]; }

std::string sizeText(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

bool readPng(const std::uint8_t* b, std::size_t size, PictureHeader* out, std::string* why) {
    // Signature, then the first chunk's length and type, then the header's width and height.
    if (size < 8 + 8 + 8) {
        *why = "a PNG cut short before the end of its header";
        return false;
    }
    // The header chunk holds exactly 13 bytes of data. Its length stands at offset 8 and its type
    // at 12, which puts the width at 16 and the height at 20.
    if (be32(b + 8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') {
        *why = "a PNG whose first chunk is not its header";
        return false;
    }
    out->format = PictureFormat::Png;
    out->width = be32(b + 16);
    out->height = be32(b + 20);
    return true;
}

bool isFrameHeader(std::uint8_t marker) {
    // SOF0 to SOF15; C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readJpeg(const std::uint8_t* b, std::size_t size, PictureHeader* out, std::string* why) {
    // Walks the marker segments after the start of image, as the decoder does (bytes between segments that are
    // not a marker are skipped), up to the first frame header, which holds the size.
    std::size_t at = 2;
    for (;;) {
        while (at < size && b[at] != 0xFF) ++at;
        while (at < size && b[at] == 0xFF) ++at;
        // A marker may follow any number of 0xFF fill bytes, so b[at] is now the first byte after
        // them, the marker's code.
        if (at >= size) {
            *why = "a JPEG cut short before its frame header";
            return false;
        }
        const std::uint8_t marker = b[at++];
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // markers without a segment
        // End of image (D9) or start of scan (DA): compressed data follows a scan header, not
        // segments this walk could step over.
        if (marker == 0xD9 || marker == 0xDA) {
            *why = "a JPEG without a frame header before its image data";
            return false;
        }
        if (at + 2 > size) {
            *why = "a JPEG cut short before its frame header";
            return false;
        }
        const std::uint32_t length = be16(b + at);
        // The length counts its own two bytes but not the marker, so a smaller value cannot be
        // right.
        if (length < 2) {
            *why = "a JPEG with a damaged marker segment";
            return false;
        }
        if (isFrameHeader(marker)) {
            // From `at` come the length (2 bytes), precision (1), height (2) and width (2), hence
            // the 7 bytes needed; the component count makes the least length 8. The bytes 00 11 08
            // 01 E0 02 80 give a height of 480 and a width of 640.
            if (length < 8 || at + 7 > size) {
                *why = "a JPEG whose frame header is cut short";
                return false;
            }
            out->format = PictureFormat::Jpeg;
            out->height = be16(b + at + 3);
            out->width = be16(b + at + 5);
            return true;
        }
        // This may land past the end of the file; the scan at the top of the loop then stops at
        // once and reports the file as cut short.
        at += length;
    }
}

// The header tests of stb_image's TGA reader: TGA has no signature, so these decide what is a TGA at all.
bool looksLikeTga(const std::uint8_t* b, std::size_t size) {
    // The fixed header is 18 bytes, which covers every offset read here and by the callers that
    // take the size.
    if (size < 18) return false;
    const std::uint8_t mapType = b[1], imageType = b[2], bits = b[16];
    if (mapType > 1) return false;
    // Types 1, 2 and 3 are colour-mapped, true-colour and grey; adding 8 gives the run-length form
    // of each. With a map, `bits` is the width of an index, so only 8 and 16 pass.
    if (mapType == 1) {
        if (imageType != 1 && imageType != 9) return false;
        const std::uint8_t entryBits = b[7];
        if (entryBits != 8 && entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32) return false;
        if (bits != 8 && bits != 16) return false;
    } else if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) {
        return false;
    }
    // A zero size makes the bytes no TGA at all, so such a file gets the message for an unknown
    // format rather than the one about its size.
    if (le16(b + 12) < 1 || le16(b + 14) < 1) return false;
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool readPictureHeader(const std::uint8_t* bytes, std::size_t size, PictureHeader* out, std::string* why) {
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool read = false;
    if (size >= 8 && std::equal(kPngSignature, kPngSignature + 8, bytes)) {
        read = readPng(bytes, size, out, why);
    } else if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        read = readJpeg(bytes, size, out, why);
    } else if (looksLikeTga(bytes, size)) {
        out->format = PictureFormat::Tga;
        out->width = le16(bytes + 12);
        out->height = le16(bytes + 14);
        read = true;
    } else {
        *why = size == 0 ? "an empty file" : "neither a PNG, a JPEG nor a TGA";
    }
    if (read && (out->width == 0 || out->height == 0)) {
        *why = "a picture of " + sizeText(out->width, out->height) + " pixels";
        return false;
    }
    return read;
}

bool checkTgaData(const std::uint8_t* b, std::size_t size, std::string* why) {
    if (!looksLikeTga(b, size)) {
        *why = "not a TGA";
        return false;
    }
    const bool mapped = b[1] == 1;
    const bool runLength = b[2] >= 8;
    const std::uint32_t mapFirst = le16(b + 3), mapLength = le16(b + 5), entryBits = b[7], bits = b[16];
    // 64 bits, because 65535 x 65535 pixels of 4 bytes come to about 17 billion bytes.
    const std::uint64_t pixels = std::uint64_t{le16(b + 12)} * le16(b + 14);
    const std::uint64_t pixelBytes = (bits + 7) / 8;  // an index (8 or 16 bits) or a colour (8 to 32 bits)

    // The decoder skips the image ID and then, for a colour map, as many bytes as the map's first index
    // before reading the map itself; the pixels follow.
    std::uint64_t at = 18 + std::uint64_t{b[0]};
    if (mapped) {
        if (mapLength == 0) {
            *why = "a TGA whose colour map is empty";
            return false;
        }
        // Entry sizes round up to whole bytes: 256 entries of 24 bits take 768, and 15-bit entries
        // take 2 bytes each.
        at += mapFirst + std::uint64_t{mapLength} * ((entryBits + 7) / 8);
        if (at > size) {
            *why = "a TGA cut short inside its colour map (the file is truncated)";
            return false;
        }
    }
    const std::uint64_t end = size;
    // Takes the number of complete pixels found, and returns false so that a caller can report and
    // leave in one statement.
    const auto truncated = [&](std::uint64_t whole) {
        *why = "a TGA whose pixel data ends early: " + std::to_string(whole) + " of its " + std::to_string(pixels) +
               " pixels are there (the file is truncated)";
        return false;
    };
    // `from` is a byte offset whose index bytes the caller has already found to be present;
    // `pixel` serves the message only. Pictures without a map have no index to check.
    const auto indexOk = [&](std::uint64_t from, std::uint64_t pixel) {
        if (!mapped) return true;
        const std::uint32_t index = bits == 8 ? b[from] : le16(b + from);
        if (index < mapLength) return true;
        *why = "a TGA whose pixel " + std::to_string(pixel) + " names colour-map entry " + std::to_string(index) +
               " of a map of " + std::to_string(mapLength);
        return false;
    };

    if (!runLength) {
        if (end - at < pixels * pixelBytes) return truncated((end - at) / pixelBytes);
        for (std::uint64_t p = 0; mapped && p < pixels; ++p)
            if (!indexOk(at + p * pixelBytes, p)) return false;
        return true;
    }
    std::uint64_t done = 0;
    while (done < pixels) {
        if (at >= end) return truncated(done);
        const std::uint8_t packet = b[at++];
        // The low seven bits hold the count less one, the top bit marks a repeat. 0x83 is one
        // stored pixel used 4 times, 0x03 is 4 stored pixels.
        const std::uint64_t count = 1 + (packet & 0x7F);
        const bool repeated = (packet & 0x80) != 0;
        if (count > pixels - done) {
            *why = "a TGA whose run-length data is damaged: a packet of " + std::to_string(count) +
                   " pixels at pixel " + std::to_string(done) + " runs past the last of its " +
                   std::to_string(pixels) + " pixels";
            return false;
        }
        const std::uint64_t stored = repeated ? 1 : count;
        // A repeated pixel is there whole or not at all, while a raw packet may be partly there:
        // with 4 pixels of 3 bytes and 7 bytes left, 7 / 3 = 2 more pixels count as present.
        if (end - at < stored * pixelBytes) return truncated(done + (repeated ? 0 : (end - at) / pixelBytes));
        for (std::uint64_t k = 0; k < stored; ++k)
            if (!indexOk(at + k * pixelBytes, done + k)) return false;
        at += stored * pixelBytes;
        done += count;
    }
    return true;
}

bool checkPngChunks(const std::uint8_t* b, std::size_t size, std::string* why) {
    std::size_t at = 8;  // after the signature
    for (int chunk = 1;; ++chunk) {
        // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. The
        // subtraction cannot wrap as long as `at` stays within the file, which the length test
        // below ensures for the next turn.
        if (size - at < 12) {
            *why = "a PNG cut short before its image end (the file is truncated)";
            return false;
        }
        const std::uint64_t length = be32(b + at);
        const std::string type(reinterpret_cast<const char*>(b + at + 4), 4);
        // Compared with what is left instead of added to `at`, so a huge length cannot overflow.
        // In a 200-byte file with `at` at 33, the chunk may claim up to 155 bytes.
        if (length > size - at - 12) {
            *why = "a PNG whose chunk " + std::to_string(chunk) + " claims " + std::to_string(length) +
                   " bytes, more than the file has left (it is truncated, or the chunk is damaged)";
            return false;
        }
        if (type == "IEND") return true;
        at += 12 + static_cast<std::size_t>(length);
    }
}

}  // namespace gfx
