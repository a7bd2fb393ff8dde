#pragma once
// Writing stroke files (the authoring tools and the tests use it; the player only reads them).
//
// Format, little-endian, no header: three stroke sets in the order level 3, level 2, level 1. A set is a signed
// 32-bit stroke count and that many records; a record is a signed 32-bit point count, the colour word (bytes
// blue, green, red, alpha) and the points as float pairs x, y in canvas pixels. Every point of a record gets
// the record's colour when read; z is always 0.
//
// How it fails: the writer refuses, with a message and without touching `path`, what the player would not read
// silently (an empty record, more strokes in a set than a level pool takes without a report, a file of
// kStrokeBlockSize bytes or more) and any I/O error. The file is written to a temporary name beside `path` and
// renamed over it only when complete.

#include <cstdint>
#include <string>
#include <vector>

#include "strokes/StrokePool.h"
#include "surfaces/Color.h"

namespace strokes {

class Stroke;

// The 3000th take of a level pool already reports, so a set holds at most 2999 strokes.
constexpr int kMaxStrokesPerSet = kLevelPoolStrokes - 1;

// Bytes of a set's stroke count, and of a record of `points` points (count, colour, then x and y per point).
constexpr std::size_t kSetHeaderBytes = 4;
constexpr std::size_t recordBytes(std::size_t points) { return 8 + 8 * points; }

struct FilePoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct StrokeRecord {
    surfaces::Color color;
    std::vector<FilePoint> points;
};

using StrokeSet = std::vector<StrokeRecord>;

// A stroke as a record: the colour of its first point and its points' x and y (placement already applied).
StrokeRecord toRecord(const Stroke& stroke);

// The bytes of a file holding the three sets.
std::vector<std::uint8_t> encodeStrokeFile(const StrokeSet& level3, const StrokeSet& level2, const StrokeSet& level1);

// Reads the bytes of a whole file strictly: three sets exactly filling `size` bytes, no negative counts, no
// record without points, at most kMaxStrokesPerSet strokes per set, fewer than kStrokeBlockSize bytes. False
// with the reason in `error` (and `sets` unspecified) for anything else; sets[0] is level 3.
bool decodeStrokeFile(const std::uint8_t* bytes, std::size_t size, StrokeSet sets[3], std::string* error);

struct WriteResult {
    bool ok = false;
    std::string error;  // empty when ok
};

// Checks the sets against the player's limits, then writes them to `path` atomically.
WriteResult writeStrokeFile(const std::string& path, const StrokeSet& level3, const StrokeSet& level2,
                            const StrokeSet& level1);

}  // namespace strokes
