#include "Timeline.h"

#include <filesystem>
#include <memory>

#include "gfx/NullDevice.h"
#include "demo/DemoMain.h"
#include "demo/DemoState.h"
#include "demo/PlayerSession.h"

namespace measure {

namespace {

struct WorkingDirectory {
    std::filesystem::path saved = std::filesystem::current_path();
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(saved, ignored);
    }
};

}  // namespace

const std::vector<DemoText>& demoTexts() {
    // As the title scene and the frame update write them: size 5 with brush scale 4 for the group name, size 3
    // with brush scale 3 for the rest.
    static const std::vector<DemoText> texts = {
        {"zalte", 310, 160, 5, 4, demo::SceneKind::TitleScene},
        {"orvanel o", 110, 200, 3, 3, demo::SceneKind::TitleScene},
        {"i might be old", 260, 160, 3, 3, demo::SceneKind::SecondSequence},
        {"but i paint", 240, 180, 3, 3, demo::SceneKind::SecondSequence},
        {"myself beautiful", 240, 200, 3, 3, demo::SceneKind::SecondSequence},
        {"next episode", 240, 65, 3, 3, demo::SceneKind::ClosingSequence},
        {"dog and bear", 240, 90, 3, 3, demo::SceneKind::ClosingSequence},
    };
    return texts;
}

namespace {

// Which texts the frame writes: the conditions of the title scene and the frame update.
std::uint32_t textsWritten(demo::SceneKind scene, std::uint32_t sceneElapsedBefore, std::int32_t picture, bool finished) {
    switch (scene) {
        case demo::SceneKind::TitleScene:
            return (sceneElapsedBefore > 2000 ? 1u : 0u) | (sceneElapsedBefore > 5000 ? 2u : 0u);
        case demo::SceneKind::SecondSequence:
            return (picture > 50 && picture < 60 ? 4u : 0u) | (picture > 65 && picture < 85 ? 8u | 16u : 0u);
        case demo::SceneKind::ClosingSequence:
            return finished ? 32u | 64u : 0u;
        default:
            return 0;
    }
}

}  // namespace

bool readTimeline(const std::string& root, int fps, Timeline* out, std::string* error) {
    WorkingDirectory restore;
    std::error_code failed;
    std::filesystem::current_path(root, failed);
    if (failed) {
        *error = root + ": " + failed.message();
        return false;
    }
    demo::PlayerSession session(demo::SessionOptions::offline(fps));
    const int started = session.start(std::make_unique<gfx::NullDriver>());
    if (started != 0) {
        *error = "the player could not start over " + root + " (exit code " + std::to_string(started) + ")";
        return false;
    }
    Timeline timeline;
    timeline.frames.resize(session.presentedFrames());  // the start-up frames
    while (!session.ended()) {
        FrameFacts facts;
        facts.scene = session.currentScene();
        const std::uint32_t elapsed = session.frameClock().sceneElapsed;
        session.frame();
        demo::DemoMain& director = *session.demo();
        // After a sequence's last frame the next scene has already started: its picture is then 1, but the texts
        // and the state of this frame are the finished sequence's.
        const bool moved = director.values().sceneKind != facts.scene;
        facts.picture = moved ? -1 : director.state()->playback.frameIndex;
        facts.sceneFinished = moved || director.values().sceneFinished;
        facts.repaintNext = !moved && director.state()->playback.parsePending && director.state()->playback.fileLoaded;
        facts.fading = director.values().fadeLevel > 0;
        facts.texts = textsWritten(facts.scene, elapsed, facts.picture, facts.sceneFinished);
        timeline.frames.push_back(facts);
    }
    const int code = session.stop();
    if (code != 0) {
        *error = "the player's run over " + root + "/Data ended with an error (exit code " + std::to_string(code) + ")";
        return false;
    }
    // The closing's holds: from a still's first early completion to the last frame before the next still starts
    // (the last still: before the texts come).
    const std::vector<FrameFacts>& f = timeline.frames;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i].scene != demo::SceneKind::ClosingSequence || !f[i].repaintNext || f[i].sceneFinished) continue;
        if (!timeline.holds.empty() && timeline.holds.back().picture == f[i].picture) continue;
        std::size_t last = i;
        while (last + 1 < f.size() && f[last + 1].scene == f[i].scene && !f[last + 1].sceneFinished &&
               f[last + 1].picture == f[i].picture)
            ++last;
        // The frame that advances shows the still finished one last time; the frame after it starts the next.
        if (last + 1 < f.size() && f[last + 1].scene == f[i].scene && f[last + 1].picture != f[i].picture) ++last;
        timeline.holds.push_back({f[i].picture, i, last});
    }
    // The last still again, under the texts, until the fade begins.
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i].scene != demo::SceneKind::ClosingSequence || !f[i].sceneFinished) continue;
        std::size_t last = i;
        while (last + 1 < f.size() && !f[last + 1].fading) ++last;
        timeline.holds.push_back({f[i].picture, i, last, true});
        break;
    }
    *out = std::move(timeline);
    return true;
}

}  // namespace measure
