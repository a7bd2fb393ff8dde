#include "demo/DemoState.h"

#include "display/Display.h"

namespace demo {

OwnedTexture::~OwnedTexture() {
    // At shutdown the device goes before the record; it took its textures with it.
    if (id != gfx::TextureId::None && display::Display::hasDevice()) display::Display::getDevice()->release(id);
}

DemoState::DemoState(platform::FrameClock& frameClock)
    : strokeBuffer(new std::uint8_t[kStrokeBufferBytes]()), clock(&frameClock) {
    // The blend state has been built (defaults applied to the device) before this body runs.
    strokeFont = std::make_unique<font::StrokeFontWriter>();
    strokeFont->load();
    settings = SceneSettings{};
    for (auto& pool : levelPools) pool = std::make_unique<strokes::StrokePool>(kLevelPoolStrokes);
    bandPool = std::make_unique<strokes::StrokePool>(kTitlePoolStrokes);
    ringPool = std::make_unique<strokes::StrokePool>(kTitlePoolStrokes);
    frameIndex = 0;
}

DemoState::~DemoState() = default;

}  // namespace demo
