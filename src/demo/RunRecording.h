#pragma once
// A record of one run on the virtual clock, for comparing two builds of the player frame for frame: the whole
// mix, each presented frame (start-up frames included) getting its share of the sound exactly as capture gives
// it (sound::audioFramesOf; silence before the sound system exists), and the last frame of every scene read
// back from the device (BGRA, top row first). The web player's test mode keeps one, and so does the native
// reference the browser tests compare the page with.
//
// What it does not do: encode or write anything, or drive the session (it only listens).
//
// How it fails: a frame the device cannot read back is kept empty; a mix the sound system refuses is silence.
//
// Cost: the mix grows by 8 bytes per sound frame (about 21 MB for a minute); four read-backs of 3 MB a run.

#include <cstdint>
#include <vector>

#include "demo/PlayerSession.h"

namespace demo {

struct SceneEndFrame {
    SceneKind kind;
    std::uint64_t frame;               // presented-frame number (demo/PlayerSession.h)
    std::vector<std::uint8_t> bgra;    // the back buffer, BGRA, top row first (empty: not readable)
};

class RunRecording final : public FrameListener {
public:
    // `fps` is the session's virtual clock's.
    explicit RunRecording(int fps) : fps_(fps > 0 ? fps : 1) {}
    // The session told of the frames (it must outlive the recording's use; set before start).
    void attach(PlayerSession& session) { session_ = &session; }

    void framePresented(std::uint64_t index) override;
    // After the run's last frame and before the session stops: keeps that frame as its scene's last.
    void finish();

    const std::vector<float>& mix() const { return mix_; }  // stereo, interleaved
    const std::vector<SceneEndFrame>& sceneEnds() const { return sceneEnds_; }

private:
    void keepFrame(SceneKind kind, std::uint64_t frame);

    int fps_;
    PlayerSession* session_ = nullptr;
    std::vector<float> mix_;
    std::vector<float> share_;
    std::vector<SceneEndFrame> sceneEnds_;
    std::size_t scenesSeen_ = 0;
    std::uint64_t lastFrame_ = 0;
    bool anyFrame_ = false;
};

}  // namespace demo
