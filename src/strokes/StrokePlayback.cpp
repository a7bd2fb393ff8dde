#include "strokes/StrokePlayback.h"

#include <cstdio>
#include <cstring>

#include "display/Assertion.h"
#include "strokes/FileReader.h"
#include "strokes/MemoryReader.h"
#include "strokes/StrokePool.h"

namespace strokes {

namespace {

// Levels are painted coarse to fine, and the file holds their sets in the same order.
constexpr int kPaintedLevels[] = {3, 2, 1};

}  // namespace

void pictureFilePath(const std::array<char, 128>& nameFormat, std::int32_t frameIndex, char* path) {
    const bool terminated = std::memchr(nameFormat.data(), 0, nameFormat.size()) != nullptr;
    char name[kMaxPictureName + 1];
    std::snprintf(name, sizeof name, terminated ? nameFormat.data() : "", frameIndex);
    std::snprintf(path, kMaxPicturePath + 1, "%s%s.stroke", "Data//", name);
}

void playStrokeFrame(StrokePlayback& playback, bool openingSequence) {
    char path[kMaxPicturePath + 1];
    pictureFilePath(playback.nameFormat, playback.frameIndex, path);

    if (playback.parsePending && !playback.fileLoaded) {
        FileReader file;
        if (file.open(path)) {
            file.readAll(playback.strokeBuffer);
            file.close();
        }
        playback.fileLoaded = true;
        playback.loadTime = playback.clock.now;
    }

    MemoryReader block(playback.strokeBuffer, static_cast<std::int32_t>(kStrokeBlockSize));
    LayerPainting& painting = playback.painting;
    painting.presets.beginCanvasPainting();
    painting.strokesThisFrame = 0;
    bool complete = true;
    for (const int level : kPaintedLevels) {
        StrokePool* pool = painting.levelPools[level];
        if (playback.parsePending && pool) {
            const display::ReadingFile reading(path);  // the parse's reports name the picture's file
            pool->clear();
            pool->readStrokeSet(block);
        }
        paintLayer(painting, level, playback.strokeAlpha);
        if (pool && pool->anyFilled()) complete = false;
    }
    playback.paintCanvas.endPaint();
    playback.parsePending = false;

    if (!complete) return;
    if (playback.clock.now - playback.loadTime < playback.minFrameTime) {
        playback.parsePending = true;  // completed too early: paint the same picture again from the block
        return;
    }
    playback.fileLoaded = false;
    ++playback.frameIndex;
    if (openingSequence && playback.frameIndex == kOpeningCueFrame)
        playback.sounds.playSound(playback.openingCueSound);
    playback.parsePending = true;
    if (static_cast<std::int64_t>(playback.frameIndex) > static_cast<std::int64_t>(playback.lastFrame)) {
        --playback.frameIndex;
        playback.sceneFinished = true;
    }
}

}  // namespace strokes
