/*
 * Converts stroke sets to and from the bytes of a stroke file and saves them to disk. Writing
 * checks each set, encodes all three in memory, checks the total size, and only then hands the
 * bytes to the atomic writer. Decoding walks the bytes with one cursor, checks each count against
 * its limit or the bytes left before relying on it, and stops at the first problem with a message.
 */
#include "strokes/StrokeFile.h"

#include <cstring>

#include "strokes/FileReader.h"
#include "toolkit/AtomicFile.h"
#include "strokes/Stroke.h"

namespace strokes {

namespace {

// The bits of `from` read as a `To` (std::bit_cast, which the web build's C++ library does not have yet).
template <class To, class From>
To sameBits(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Shifting makes the low byte come first whatever the host's byte order: 0x01020304 becomes 04 03
// 02 01.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

void putSet(std::vector<std::uint8_t>& out, const StrokeSet& set) {
    putWord(out, static_cast<std::uint32_t>(set.size()));
    for (const StrokeRecord& record : set) {
        putWord(out, static_cast<std::uint32_t>(record.points.size()));
        putWord(out, record.color.value);
        for (const FilePoint& p : record.points) {
            putWord(out, sameBits<std::uint32_t>(p.x));
            putWord(out, sameBits<std::uint32_t>(p.y));
        }
    }
}

// Returns the first problem found, or an empty string when the set can be written; a set without
// strokes passes.
std::string checkSet(const StrokeSet& set, int level) {
    const std::string where = "level " + std::to_string(level) + ": ";
    if (set.size() > static_cast<std::size_t>(kMaxStrokesPerSet))
        return where + std::to_string(set.size()) + " strokes, at most " + std::to_string(kMaxStrokesPerSet);
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::size_t n = set[i].points.size();
        if (n == 0) return where + "stroke " + std::to_string(i) + " has no points";
        // The 20 bytes are the three set counts (12) plus this record's count and colour (8). This
        // bounds one stroke by itself; writeStrokeFile checks the sum after encoding.
        if (n > (kStrokeBlockSize - 20) / 8) return where + "stroke " + std::to_string(i) + " has too many points";
    }
    return {};
}

}  // namespace

StrokeRecord toRecord(const Stroke& stroke) {
    StrokeRecord record;
    // A record has one colour, so the colours of later points are dropped, as is z. An empty
    // stroke keeps the default colour and gives a record that checkSet refuses.
    if (!stroke.empty()) record.color = stroke.points[0].color;
    record.points.reserve(static_cast<std::size_t>(stroke.points.count()));
    for (const StrokePoint& p : stroke.points) record.points.push_back({p.x, p.y});
    return record;
}

std::vector<std::uint8_t> encodeStrokeFile(const StrokeSet& level3, const StrokeSet& level2,
                                           const StrokeSet& level1) {
    std::vector<std::uint8_t> out;
    putSet(out, level3);
    putSet(out, level2);
    putSet(out, level1);
    return out;
}

bool decodeStrokeFile(const std::uint8_t* bytes, std::size_t size, StrokeSet sets[3], std::string* error) {
    if (size >= kStrokeBlockSize) {
        *error = std::to_string(size) + " bytes, the player reads at most " + std::to_string(kStrokeBlockSize - 1);
        return false;
    }
    std::size_t at = 0;
    // `at` never passes `size`, so the subtraction cannot wrap. On failure neither the cursor nor
    // `*out` changes.
    const auto word = [&](std::uint32_t* out) {
        if (size - at < 4) return false;
        *out = std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
               std::uint32_t{bytes[at + 3]} << 24;
        at += 4;
        return true;
    };
    static constexpr int kLevels[3] = {3, 2, 1};
    for (int s = 0; s < 3; ++s) {
        const std::string where = "level " + std::to_string(kLevels[s]) + ": ";
        std::uint32_t count = 0;
        if (!word(&count)) {
            *error = where + "the file ends before the stroke count";
            return false;
        }
        // A count word of 0xFFFFFFFF is reported as -1 strokes; 0 is valid and leaves the set
        // empty.
        if (static_cast<std::int32_t>(count) < 0 || count > static_cast<std::uint32_t>(kMaxStrokesPerSet)) {
            *error = where + std::to_string(static_cast<std::int32_t>(count)) + " strokes, at most " +
                     std::to_string(kMaxStrokesPerSet);
            return false;
        }
        sets[s].clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t points = 0, color = 0;
            if (!word(&points) || !word(&color)) {
                *error = where + "the file ends inside stroke " + std::to_string(i);
                return false;
            }
            // Checked before the resize, so a damaged count cannot cause a huge allocation.
            // Dividing the bytes left, instead of multiplying the count, avoids overflow: with 20
            // bytes left, 2 points fit and 3 are refused.
            if (static_cast<std::int32_t>(points) <= 0 || (size - at) / 8 < points) {
                *error = where + "stroke " + std::to_string(i) + " has " +
                         std::to_string(static_cast<std::int32_t>(points)) + " points, " +
                         std::to_string((size - at) / 8) + " fit in the rest of the file";
                return false;
            }
            StrokeRecord record;
            record.color = surfaces::Color(color);
            record.points.resize(points);
            for (FilePoint& p : record.points) {
                std::uint32_t x = 0, y = 0;
                // The results can be ignored because the check above has already established 8
                // bytes for every point.
                word(&x);
                word(&y);
                p = {sameBits<float>(x), sameBits<float>(y)};
            }
            sets[s].push_back(std::move(record));
        }
    }
    if (at != size) {
        *error = std::to_string(size - at) + " bytes after the three stroke sets";
        return false;
    }
    return true;
}

WriteResult writeStrokeFile(const std::string& path, const StrokeSet& level3, const StrokeSet& level2,
                            const StrokeSet& level1) {
    // The pairs hold pointers so that the sets are not copied; the level number is only for the
    // message.
    for (const auto& [set, level] : {std::pair{&level3, 3}, std::pair{&level2, 2}, std::pair{&level1, 1}}) {
        std::string problem = checkSet(*set, level);
        if (!problem.empty()) return {false, problem};
    }
    const std::vector<std::uint8_t> bytes = encodeStrokeFile(level3, level2, level1);
    // Sets that pass checkSet can still be too large together: 2999 strokes of 50 points take 2999
    // * 408 = 1223592 bytes, more than 1 MiB.
    if (bytes.size() >= kStrokeBlockSize)
        return {false, std::to_string(bytes.size()) + " bytes, the player reads at most " +
                           std::to_string(kStrokeBlockSize - 1)};

    toolkit::FileError error;
    if (!toolkit::writeFileAtomically(path, bytes, &error)) return {false, error.why};
    return {true, {}};
}

}  // namespace strokes
