#pragma once
// Stroke frame playback: one call per frame while a picture sequence runs. When a new picture starts it loads
// the picture's stroke file ("Data//" + the name format applied to the picture number + ".stroke") into the
// stroke block and parses it into the level pools 3, 2 and 1; every call then paints a budget of strokes per
// level onto the painting canvas. The call in which no stroke is left completes the picture: if the sequence's
// minimum picture time has not passed since the load, the same block is parsed and painted again from its first
// stroke (no file access); otherwise the next picture is due, and after the sequence's last picture the call
// says the sequence is finished (and that last picture keeps being loaded and painted while it goes on being
// called).
//
// Use: one `StrokePlayback` value per player, made by `makePlayerPlayback()` (the player's pools, block and
// budgets); `startSequence()` when a sequence starts; each frame `playStrokeFrame` with the sequence's
// settings and what to paint with. What a move to another picture means to the show (a cue sound) is the
// caller's business: the call says which picture it moved on to.
//
// How it fails: a file that cannot be opened shows "Error opening file" with its path and why, and requests the
// quit; playback then goes on as if it had loaded, parsing what the block held before. A damaged file is parsed
// as far as its own data goes (never into what earlier files left in the block) and reported by the readers
// once per load, naming the file: the first report of its first parse is shown, later ones and those of its
// repaints are not.
//
// Per frame nothing is allocated (unless a stroke has more than 256 points, which grows that stroke once).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "strokes/LayerPainter.h"
#include "strokes/StrokePool.h"

namespace strokes {

// Everything playback keeps between frames: the level pools and the block they are parsed from, which picture
// is on and where it stands.
struct StrokePlayback {
    std::array<std::unique_ptr<StrokePool>, 4> levelPools;  // entry L: the strokes of canvas level L (1 to 3 play)
    std::unique_ptr<std::uint8_t[]> block;                  // kStrokeBlockSize bytes: the current picture's file
    std::size_t blockBytes = 0;    // how many of them the file filled (a new block: all, as zeros)
    int parseReports = 1;          // reports the block's parses may still show (1 after each load)
    FrameBudgets budgets;                                   // strokes per frame
    std::uint32_t strokesThisFrame = 0;
    std::int32_t frameIndex = 0;   // the current picture, from 1
    bool parsePending = false;     // the next call (loads if needed and) parses before painting
    bool fileLoaded = false;       // the block holds the current picture's file
    std::uint32_t loadTime = 0;    // ms: the clock when the current file was loaded (or the scene started)

    // A sequence starts: its first picture is loaded and parsed at the next call, with the player's budgets.
    void startSequence();
};

// The player's playback: four level pools of kLevelPoolStrokes strokes, a zeroed stroke block, the player's
// budgets. The player, the preview and the benchmarks all make theirs here.
StrokePlayback makePlayerPlayback();

// What a sequence plays, read afresh at every call.
struct PlaybackSettings {
    const std::array<char, 128>& nameFormat;  // printf pattern with one int conversion: the base name
    std::uint32_t minFrameTime;               // ms a picture is held at least, from its load
    std::uint32_t lastFrame;                  // the sequence's last picture
    LayerLook look;                           // how its strokes are drawn
};

// What a call did besides painting.
struct PlaybackStep {
    std::int32_t reachedPicture = 0;  // a completed picture moved playback on to this one; 0 when it did not move
    bool sequenceFinished = false;    // the sequence's last picture completed: playback stays on it
};

// Longest base name and path, in characters (the rest is cut).
constexpr std::size_t kMaxPictureName = 127;
constexpr std::size_t kMaxPicturePath = 511;

// Writes "Data//<name>.stroke" for `frameIndex` into `path` (kMaxPicturePath + 1 bytes). A pattern without its
// terminating zero counts as empty.
void pictureFilePath(const std::array<char, 128>& nameFormat, std::int32_t frameIndex, char* path);

// One frame of playback at clock time `now` (ms).
PlaybackStep playStrokeFrame(StrokePlayback& playback, const PlaybackSettings& settings, const PaintingTools& tools,
                             std::uint32_t now);

}  // namespace strokes
