#include "demo/DemoState.h"

namespace demo {

OwnedTexture::~OwnedTexture() {
    if (id != gfx::TextureId::None) device_.release(id);
}

DemoState::DemoState(platform::FrameClock& frameClock, gfx::Device& drawingDevice)
    : device(drawingDevice), clock(&frameClock) {
    // The blend state has been built (defaults applied to the device) before this body runs.
    strokeFont = std::make_unique<font::StrokeFontWriter>();
    strokeFont->load();
    settings = SceneSettings{};
    playback = strokes::makePlayerPlayback();
    bandPool = std::make_unique<strokes::StrokePool>(kTitlePoolStrokes);
    ringPool = std::make_unique<strokes::StrokePool>(kTitlePoolStrokes);
}

DemoState::~DemoState() = default;

}  // namespace demo
