#include "demo/RunRecording.h"

#include <algorithm>

#include "gfx/ReadBack.h"
#include "sound/AudioFormat.h"

namespace demo {

void RunRecording::framePresented(std::uint64_t index) {
    if (!session_) return;
    anyFrame_ = true;
    lastFrame_ = index;

    const auto count = static_cast<std::size_t>(sound::audioFramesOf(static_cast<std::int64_t>(index), fps_));
    share_.assign(count * sound::OutputChannels, 0.0f);
    sound::SoundSystem* sounds = session_->soundSystem();
    if (!sounds || sounds->renderFrames(count, share_.data()) != sound::Ok) std::fill(share_.begin(), share_.end(), 0.0f);
    mix_.insert(mix_.end(), share_.begin(), share_.end());

    // A scene starts at the end of its predecessor's last frame (the director moves on after presenting), so a
    // new entry in the starts means the frame just presented was the previous scene's last.
    DemoMain* demo = session_->demo();
    const std::size_t scenes = demo ? demo->sceneStarts().size() : 0;
    if (scenes > scenesSeen_ && scenesSeen_ > 0) keepFrame(demo->sceneStarts()[scenesSeen_ - 1].kind, index);
    scenesSeen_ = std::max(scenesSeen_, scenes);
}

void RunRecording::finish() {
    if (!session_ || !anyFrame_ || scenesSeen_ == 0) return;
    if (!sceneEnds_.empty() && sceneEnds_.back().frame == lastFrame_) return;
    DemoMain* demo = session_->demo();
    if (demo) keepFrame(demo->sceneStarts()[scenesSeen_ - 1].kind, lastFrame_);
}

void RunRecording::keepFrame(SceneKind kind, std::uint64_t frame) {
    gfx::Device* device = session_->device();
    sceneEnds_.push_back({kind, frame, device ? gfx::readBackBufferPixels(*device) : std::vector<std::uint8_t>{}});
}

}  // namespace demo
