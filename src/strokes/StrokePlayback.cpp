#include "strokes/StrokePlayback.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "display/Assertion.h"
#include "strokes/FileReader.h"
#include "strokes/MemoryReader.h"

namespace strokes {

namespace {

// Levels are painted coarse to fine, and the file holds their sets in the same order.
constexpr int kPaintedLevels[] = {3, 2, 1};

}  // namespace

void StrokePlayback::startSequence() {
    parsePending = true;
    fileLoaded = false;
    frameIndex = 1;
    budgets = playerBudgets();
}

StrokePlayback makePlayerPlayback() {
    StrokePlayback playback;
    playback.block.reset(new std::uint8_t[kStrokeBlockSize]());
    playback.blockBytes = kStrokeBlockSize;  // three empty sets
    for (auto& pool : playback.levelPools) pool = std::make_unique<StrokePool>(kLevelPoolStrokes);
    playback.budgets = playerBudgets();
    return playback;
}

void pictureFilePath(const std::array<char, 128>& nameFormat, std::int32_t frameIndex, char* path) {
    const bool terminated = std::memchr(nameFormat.data(), 0, nameFormat.size()) != nullptr;
    char name[kMaxPictureName + 1];
    std::snprintf(name, sizeof name, terminated ? nameFormat.data() : "", frameIndex);
    std::snprintf(path, kMaxPicturePath + 1, "%s%s.stroke", "Data//", name);
}

PlaybackStep playStrokeFrame(StrokePlayback& playback, const PlaybackSettings& settings, const PaintingTools& tools,
                             std::uint32_t now) {
    char path[kMaxPicturePath + 1];
    pictureFilePath(settings.nameFormat, playback.frameIndex, path);

    if (playback.parsePending && !playback.fileLoaded) {
        FileReader file;
        if (file.open(path)) {
            playback.blockBytes = file.readAll(playback.block.get());
            // An empty file has been reported by the reader; its parse finds nothing more to say.
            playback.parseReports = playback.blockBytes > 0 ? 1 : 0;
            file.close();
        }
        playback.fileLoaded = true;
        playback.loadTime = now;
    }

    MemoryReader block(playback.block.get(), static_cast<std::int32_t>(kStrokeBlockSize));
    block.endDataAt(static_cast<std::int32_t>(playback.blockBytes));
    tools.presets.beginCanvasPainting();
    playback.strokesThisFrame = 0;
    bool complete = true;
    for (const int level : kPaintedLevels) {
        StrokePool* pool = playback.levelPools[level].get();
        if (playback.parsePending && pool) {
            const display::ReadingFile reading(path);  // the parse's reports name the picture's file
            const display::ReportAllowance allowance(playback.parseReports);
            pool->clear();
            pool->readStrokeSet(block);
        }
        paintLayer(pool, level, settings.look, playback.budgets, playback.strokesThisFrame, tools);
        if (pool && pool->anyFilled()) complete = false;
    }
    // A file (rather than the zeros of a block no file was ever read into) holds its three sets and nothing else.
    if (playback.parsePending && playback.blockBytes < kStrokeBlockSize && block.remaining() > 0) {
        const display::ReadingFile reading(path);
        const display::ReportAllowance allowance(playback.parseReports);
        TESSARY_REPORT((std::to_string(block.remaining()) + " bytes after the three stroke sets.").c_str());
    }
    tools.paintCanvas.endPaint();
    playback.parsePending = false;

    PlaybackStep step;
    if (!complete) return step;
    if (now - playback.loadTime < settings.minFrameTime) {
        playback.parsePending = true;  // completed too early: paint the same picture again from the block
        return step;
    }
    playback.fileLoaded = false;
    step.reachedPicture = ++playback.frameIndex;
    playback.parsePending = true;
    if (static_cast<std::int64_t>(playback.frameIndex) > static_cast<std::int64_t>(settings.lastFrame)) {
        --playback.frameIndex;
        step.sequenceFinished = true;
    }
    return step;
}

}  // namespace strokes
