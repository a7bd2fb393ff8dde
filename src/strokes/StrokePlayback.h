#pragma once
// Stroke frame playback: one call per frame while a picture sequence runs. When a new picture starts it loads
// the picture's stroke file ("Data//" + the name format applied to the frame index + ".stroke") into the stroke
// block and parses it into the level pools 3, 2 and 1; every call then paints a budget of strokes per level
// onto the painting canvas. The call in which no stroke is left completes the picture: if the sequence's minimum
// picture time has not passed since the load, the same block is parsed and painted again from its first stroke
// (no file access); otherwise the next picture is due, and after the sequence's last picture the scene is
// reported finished (and that last picture keeps being loaded and painted while the scene goes on calling).
//
// How it fails: a file that cannot be opened shows "Error opening file" with its path and why, and requests the
// quit; playback then goes on as if it had loaded, parsing what the block held before. Damaged files are reported
// by the readers (each report naming the file) and parsed as far as they go.
//
// Per frame nothing is allocated (unless a stroke has more than 256 points, which grows that stroke once).

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/FrameClock.h"
#include "strokes/LayerPainter.h"
#include "surfaces/Canvas.h"

namespace strokes {

// Plays a sound of the demo's sound table by index.
class SoundCue {
public:
    virtual void playSound(int index) = 0;

protected:
    ~SoundCue() = default;
};

// The opening sequence plays its cue sound when it reaches this picture.
constexpr int kOpeningCueFrame = 49;

// What playback reads and writes, borrowed from its owner (the demo state, the scene settings in force, the
// director's values and the clock). Build it once: the references follow the owner's values.
struct StrokePlayback {
    LayerPainting& painting;         // pools, budgets and strokesThisFrame come from here
    surfaces::Canvas& paintCanvas;   // the canvas the presets open; playback closes its pass
    std::int32_t& frameIndex;        // the current picture, from 1
    bool& parsePending;              // the next call (loads if needed and) parses before painting
    bool& fileLoaded;                // the stroke block holds the current picture's file
    std::uint32_t& loadTime;         // ms: clock.now when the current file was loaded
    std::uint8_t* strokeBuffer;      // the stroke block, kStrokeBlockSize bytes
    const std::array<char, 128>& nameFormat;  // printf pattern with one int conversion: the base name
    const std::uint32_t& minFrameTime;  // ms a picture is held at least, from its load
    const std::uint32_t& lastFrame;  // the sequence's last picture
    const std::uint8_t& strokeAlpha; // alpha of every stroke
    bool& sceneFinished;             // raised after the last picture completes
    const platform::FrameClock& clock;
    SoundCue& sounds;
    int openingCueSound;             // the sound (an index of the owner's sound table) played at kOpeningCueFrame
};

// Longest base name and path, in characters (the rest is cut).
constexpr std::size_t kMaxPictureName = 127;
constexpr std::size_t kMaxPicturePath = 511;

// Writes "Data//<name>.stroke" for `frameIndex` into `path` (kMaxPicturePath + 1 bytes). A pattern without its
// terminating zero counts as empty.
void pictureFilePath(const std::array<char, 128>& nameFormat, std::int32_t frameIndex, char* path);

// One frame of playback; `openingSequence` tells whether the running scene is the opening sequence.
void playStrokeFrame(StrokePlayback& playback, bool openingSequence);

}  // namespace strokes
