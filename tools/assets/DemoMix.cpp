/*
 * Plays the whole demo offline in the player's own session and collects the sound that belongs to
 * each presented frame into one stereo buffer. The session calls the feed as frames are presented,
 * and the feed reaches back into the session for its sound system through a shared pointer
 * variable. When the run has ended without error, the scenes' frame ranges are converted to sample
 * ranges in that buffer. The working directory is changed for the duration of the run.
 */
#include "DemoMix.h"

#include <filesystem>
#include <memory>

#include "gfx/NullDevice.h"
#include "demo/PlayerSession.h"

namespace assets {

namespace {

constexpr std::uint64_t kRate = 44100;

// After each presented frame, that frame's share of the mix, exactly as capture takes it.
class MixFeed final : public demo::FrameListener {
public:
    MixFeed(demo::PlayerSession*& session, int fps, std::vector<float>& stereo)
        : session_(session), fps_(static_cast<std::uint64_t>(fps)), stereo_(stereo) {}

    void framePresented(std::uint64_t index) override {
        // Both ends are worked out from the frame index, so rounding never adds up. At 60 fps each
        // frame gets 735 samples; at 24 fps the first gets 1837 and the second 1838.
        const std::uint64_t first = index * kRate / fps_, end = (index + 1) * kRate / fps_;
        const std::size_t at = stereo_.size();
        // New samples start at zero, so a frame with no sound system yet adds silence of the right
        // length and later sounds keep their time.
        stereo_.resize(at + static_cast<std::size_t>(end - first) * 2, 0.0f);
        sound::SoundSystem* sounds = session_ ? session_->soundSystem() : nullptr;
        // Before the sound system exists (the first start-up frames) the mix is silent, as in a capture.
        if (sounds && sounds->renderFrames(static_cast<std::size_t>(end - first), stereo_.data() + at) != sound::Ok)
            std::fill(stereo_.begin() + static_cast<std::ptrdiff_t>(at), stereo_.end(), 0.0f);
    }

private:
    // A reference to the caller's pointer, not a copy: it is still null when the feed is made and
    // is set once the session exists.
    demo::PlayerSession*& session_;
    std::uint64_t fps_;
    std::vector<float>& stereo_;
};

// Puts the working directory back however the run ends.
struct WorkingDirectory {
    std::filesystem::path saved = std::filesystem::current_path();
    ~WorkingDirectory() {
        // The error-code form is used because an exception leaving a destructor would end the
        // program.
        std::error_code ignored;
        std::filesystem::current_path(saved, ignored);
    }
};

}  // namespace

bool mixWholeDemo(const std::string& root, int fps, DemoMixResult* out, std::string* error,
                  std::unique_ptr<gfx::Driver> driver) {
    // Declared first and so destroyed last, after the session is gone, on every way out of the
    // function.
    WorkingDirectory restore;
    std::error_code failed;
    // The working directory belongs to the whole process, so other threads must not depend on
    // relative paths during the run.
    std::filesystem::current_path(root, failed);
    if (failed) {
        *error = root + ": " + failed.message();
        return false;
    }
    DemoMixResult result;
    // Room for 120 seconds of stereo; a longer demo only costs reallocations.
    result.stereo.reserve(kRate * 2 * 120);
    demo::PlayerSession* running = nullptr;
    // The feed has to exist before the session, whose options take its address, so the session is
    // handed to it afterwards through `running`.
    MixFeed feed(running, fps, result.stereo);
    demo::PlayerSession session(demo::SessionOptions::offline(fps, &feed));
    running = &session;
    const int started = session.start(driver ? std::move(driver) : std::make_unique<gfx::NullDriver>());
    if (started != 0) {
        *error = "the player could not start over " + root + " (exit code " + std::to_string(started) + ")";
        return false;
    }
    while (!session.ended()) session.frame();
    const std::vector<demo::SceneFrames> scenes = session.scenes();
    result.videoFrames = session.presentedFrames();
    const int code = session.stop();
    if (code != 0) {
        *error = "the player's run over " + root + "/Data ended with an error (exit code " + std::to_string(code) +
                 "; its report is above)";
        return false;
    }
    for (const demo::SceneFrames& s : scenes) {
        // Rounds down just as the feed does, so scenes begin on a frame's first sample and
        // neighbours meet without a gap. At 60 fps, 300 frames from frame 600 become 220500
        // samples from sample 441000.
        const std::size_t first = static_cast<std::size_t>(s.firstFrame * kRate / static_cast<std::uint64_t>(fps));
        const std::size_t end = static_cast<std::size_t>((s.firstFrame + s.frames) * kRate / static_cast<std::uint64_t>(fps));
        result.scenes.push_back({s.kind, first, end - first});
    }
    *out = std::move(result);
    return true;
}

}  // namespace assets
