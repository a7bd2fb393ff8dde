#include "strokes/StrokeFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "strokes/FileReader.h"
#include "strokes/Stroke.h"

namespace strokes {

namespace {

void putWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

void putSet(std::vector<std::uint8_t>& out, const StrokeSet& set) {
    putWord(out, static_cast<std::uint32_t>(set.size()));
    for (const StrokeRecord& record : set) {
        putWord(out, static_cast<std::uint32_t>(record.points.size()));
        putWord(out, record.color.value);
        for (const FilePoint& p : record.points) {
            putWord(out, std::bit_cast<std::uint32_t>(p.x));
            putWord(out, std::bit_cast<std::uint32_t>(p.y));
        }
    }
}

std::string checkSet(const StrokeSet& set, int level) {
    const std::string where = "level " + std::to_string(level) + ": ";
    if (set.size() > static_cast<std::size_t>(kMaxStrokesPerSet))
        return where + std::to_string(set.size()) + " strokes, at most " + std::to_string(kMaxStrokesPerSet);
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::size_t n = set[i].points.size();
        if (n == 0) return where + "stroke " + std::to_string(i) + " has no points";
        if (n > (kStrokeBlockSize - 20) / 8) return where + "stroke " + std::to_string(i) + " has too many points";
    }
    return {};
}

std::string systemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

StrokeRecord toRecord(const Stroke& stroke) {
    StrokeRecord record;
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

WriteResult writeStrokeFile(const std::string& path, const StrokeSet& level3, const StrokeSet& level2,
                            const StrokeSet& level1) {
    for (const auto& [set, level] : {std::pair{&level3, 3}, std::pair{&level2, 2}, std::pair{&level1, 1}}) {
        std::string problem = checkSet(*set, level);
        if (!problem.empty()) return {false, problem};
    }
    const std::vector<std::uint8_t> bytes = encodeStrokeFile(level3, level2, level1);
    if (bytes.size() >= kStrokeBlockSize)
        return {false, std::to_string(bytes.size()) + " bytes, the player reads at most " +
                           std::to_string(kStrokeBlockSize - 1)};

    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return {false, systemError("cannot create a temporary file for", path)};
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const WriteResult failure{false, systemError("cannot write", temp)};
        ::close(fd);
        std::remove(temp.c_str());
        return failure;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        const WriteResult failure{false, systemError("cannot write", temp)};
        std::remove(temp.c_str());
        return failure;
    }
    // mkstemp makes the file readable by its owner only; a data file should read like any other.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temp.c_str(), 0666 & ~mask);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const WriteResult failure{false, systemError("cannot rename the temporary file to", path)};
        std::remove(temp.c_str());
        return failure;
    }
    return {true, {}};
}

}  // namespace strokes
