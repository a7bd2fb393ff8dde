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
// (the session and the display do). The device is handed in and must outlive the record: everything in it gives
// its device objects back when it goes.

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
#include "strokes/StrokePlayback.h"
#include "strokes/StrokePool.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RenderPresets.h"

namespace demo {

// A texture of the record, given back to its device when the record goes.
class OwnedTexture {
public:
    explicit OwnedTexture(gfx::Device& device) : device_(device) {}
    ~OwnedTexture();
    OwnedTexture(const OwnedTexture&) = delete;
    OwnedTexture& operator=(const OwnedTexture&) = delete;
    gfx::TextureId* out() { return &id; }
    gfx::TextureId id = gfx::TextureId::None;

private:
    gfx::Device& device_;
};

inline constexpr int kTitlePoolStrokes = 500;

struct DemoState {
    // Steps of construction: the blend state applied to `device`, the stroke font (which reads
    // "Data//font.txt"), the default settings, picture playback (the four level pools and the stroke block), the
    // band and ring pools.
    DemoState(platform::FrameClock& clock, gfx::Device& device);
    ~DemoState();
    DemoState(const DemoState&) = delete;
    DemoState& operator=(const DemoState&) = delete;

    gfx::Device& device;                                // borrowed: what every member draws with
    std::unique_ptr<surfaces::Canvas> paintCanvas;      // 4 levels: every scene paints into it
    std::unique_ptr<surfaces::Canvas> levelCanvas;      // 4 levels: only its level sizes are read
    std::unique_ptr<surfaces::Canvas> compositeCanvas;  // no levels: paintCanvas composited each frame
    std::unique_ptr<strokes::StrokePool> bandPool;      // the title scene's colour bands
    std::unique_ptr<strokes::StrokePool> ringPool;      // the title scene's rays
    OwnedTexture brushTexture{device};                  // "Data//brushA1.tga": the painting brush
    OwnedTexture brushTexture2{device};                 // "Data//brushA2_small.tga": loaded, never drawn
    OwnedTexture brushTexture3{device};                 // "Data//brush1.jpg": loaded, never drawn
    OwnedTexture paperTexture{device};                  // "Data//canvas.jpg": the paper
    std::unique_ptr<surfaces::Brush> brush;
    display::BlendState blendState{device};
    std::unique_ptr<FontWriter> fontWriter;             // the system font (drawn only by --hud)
    std::unique_ptr<font::StrokeFontWriter> strokeFont; // read from "Data//font.txt"
    std::array<sound::Sound*, kSoundCount> sounds{};    // the sound table (SoundTable.h); owned by the sound system
    std::array<sound::Channel, kSoundCount> channels{}; // the latest play of each sound
    strokes::StrokePlayback playback;                   // the pictures: pools, stroke block, current picture
    SceneSettings settings;                             // the active scene's settings

    // What the presets paint with (filled as the textures load), the presets, and the clock every scene reads.
    surfaces::PaintingSet paintingSet;
    std::unique_ptr<surfaces::RenderPresets> presets;
    platform::FrameClock* clock;
};

}  // namespace demo
