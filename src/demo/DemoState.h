#pragma once
// demo — the director: the one record of everything the production needs, the four scenes in their order,
// and the frame update that paints, composites and presents one frame.
//
// DemoState is that record. Everything a frame needs is made once when the demo is built (three canvases,
// 13,000 pooled strokes, the textures, the brush, the fonts, the sounds, the 1 MiB stroke buffer); nothing is
// created or freed while the demo runs. Members are declared in the order they are built and are destroyed in
// reverse, so the fonts and the brush go first and the canvases last.
//
// What it does not do: play sounds or draw by itself (DemoMain does), or own the sound system and the device
// (the shell and the display do: by the time the record is destroyed both may be gone, and its textures and
// canvases then have nothing left to give back).

#include <array>
#include <cstdint>
#include <memory>

#include "demo/FontWriter.h"
#include "demo/SceneSettings.h"
#include "demo/SoundTable.h"
#include "display/BlendState.h"
#include "font/StrokeFontWriter.h"
#include "gfx/Device.h"
#include "platform/FrameClock.h"
#include "sound/Channel.h"
#include "sound/Sound.h"
#include "strokes/StrokePool.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RenderPresets.h"

namespace demo {

// A texture of the record, given back when the record goes (if the device still exists).
class OwnedTexture {
public:
    OwnedTexture() = default;
    ~OwnedTexture();
    OwnedTexture(const OwnedTexture&) = delete;
    OwnedTexture& operator=(const OwnedTexture&) = delete;
    gfx::TextureId* out() { return &id; }
    gfx::TextureId id = gfx::TextureId::None;
};

inline constexpr std::size_t kStrokeBufferBytes = 0x100000;  // 1 MiB: every stroke file is read into it
inline constexpr int kLevelPoolStrokes = 3000;
inline constexpr int kTitlePoolStrokes = 500;

struct DemoState {
    // Steps of construction: the blend state applied to the device, the stroke font (which reads
    // "Data//font.txt"), the default settings, the four level pools, the band and ring pools.
    explicit DemoState(platform::FrameClock& clock);
    ~DemoState();
    DemoState(const DemoState&) = delete;
    DemoState& operator=(const DemoState&) = delete;

    std::unique_ptr<surfaces::Canvas> paintCanvas;      // 4 levels: every scene paints into it
    std::unique_ptr<surfaces::Canvas> levelCanvas;      // 4 levels: only its level sizes are read
    std::unique_ptr<surfaces::Canvas> compositeCanvas;  // no levels: paintCanvas composited each frame
    std::array<std::unique_ptr<strokes::StrokePool>, 4> levelPools;  // playback fills levels 1 to 3
    std::unique_ptr<strokes::StrokePool> bandPool;      // the title scene's colour bands
    std::unique_ptr<strokes::StrokePool> ringPool;      // the title scene's rays
    OwnedTexture brushTexture;                          // "Data//brushA1.tga": the painting brush
    OwnedTexture brushTexture2;                         // "Data//brushA2_small.tga": loaded, never drawn
    OwnedTexture brushTexture3;                         // "Data//brush1.jpg": loaded, never drawn
    OwnedTexture paperTexture;                          // "Data//canvas.jpg": the paper
    std::unique_ptr<surfaces::Brush> brush;
    display::BlendState blendState;
    std::unique_ptr<FontWriter> fontWriter;             // the system font (drawn only by --hud)
    std::unique_ptr<font::StrokeFontWriter> strokeFont; // read from "Data//font.txt"
    std::array<sound::Sound*, kSoundCount> sounds{};    // the sound table (SoundTable.h); owned by the sound system
    std::array<sound::Channel, kSoundCount> channels{}; // the latest play of each sound
    std::unique_ptr<std::uint8_t[]> strokeBuffer;       // kStrokeBufferBytes: the current picture's file
    std::int32_t frameIndex = 0;                        // current picture, from 1 at a sequence start
    bool parsePending = false;                          // next playback call refills the pools from the buffer
    bool fileLoaded = false;                            // the buffer holds the current picture's file
    std::uint32_t loadTime = 0;                         // ms: when that file was loaded (or the scene started)
    std::uint32_t strokeBudget = 0;                     // strokes per frame over all levels
    std::array<std::uint32_t, 4> levelBudget{};         // strokes per frame per level
    std::uint32_t strokesThisFrame = 0;
    SceneSettings settings;                             // the active scene's settings

    // What the presets paint with (filled as the textures load), the presets, and the clock every scene reads.
    surfaces::PaintingSet paintingSet;
    std::unique_ptr<surfaces::RenderPresets> presets;
    platform::FrameClock* clock;
};

}  // namespace demo
