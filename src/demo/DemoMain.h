#pragma once
// The director: builds the demo state and loads every asset (`createDemo`), starts the scenes in their order
// (`startScene`), produces one frame per call (`updateFrame`: the scene's painting, the composite, the paper and
// the painting on the back buffer, presentation, the next scene when one has finished), and tears it all
// down (`destroyDemo`). The shell drives it; it reads the frame clock and raises `quitRequested` at the end of
// the closing fade.
//
// How it fails: a missing asset is reported (an "Assert" box naming the file) and the run goes on; a missing
// stroke or font file also posts the quit request with exit code 1. A failed sound play is reported and the
// scene goes on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoState.h"
#include "demo/DirectorValues.h"
#include "demo/SceneSettings.h"
#include "demo/TitleScene.h"
#include "demo/SoundTable.h"
#include "gfx/Device.h"
#include "platform/FrameClock.h"
#include "strokes/LayerPainter.h"

namespace sound {
class SoundSystem;
}

namespace demo {

struct DemoOptions {
    bool hud = false;      // draw frame time, scene and picture number with the system font
    std::string renderer;  // what draws the frames, named on the heads-up line
};

// When each scene started, for run summaries.
struct SceneStart {
    SceneKind kind;
    std::uint32_t firstFrame;  // frameCount when the scene's first frame began
};

const char* sceneName(SceneKind kind);

class DemoMain final : public SoundCue {
public:
    // `soundSystem` may be null (no sound): loading sounds then reports. `device` is what the demo draws with;
    // it must outlive the demo state (destroyDemo).
    DemoMain(platform::FrameClock& clock, sound::SoundSystem* soundSystem, gfx::Device& device,
             DemoOptions options = {});
    ~DemoMain();
    DemoMain(const DemoMain&) = delete;
    DemoMain& operator=(const DemoMain&) = delete;

    void createDemo();
    // Destroys the state; nothing when there is none.
    void destroyDemo();
    void loadSound(const char* file, int index);
    void playSound(int index) override;
    void startScene(SceneKind kind);
    void applySceneSettings(const SceneSettings& settings);
    void updateFrame();

    bool quitRequested() const { return values_.quitRequested; }
    DemoState* state() { return state_.get(); }
    DirectorValues& values() { return values_; }
    TitleValues& title() { return title_; }
    const std::vector<SceneStart>& sceneStarts() const { return sceneStarts_; }

private:
    struct TextLine {
        const char* text;
        float x, y;
    };
    void loadTexture(const char* file, OwnedTexture& texture);
    strokes::PaintingTools paintingTools();
    void playPictures();
    void textPass(surfaces::Color color, const TextLine* lines, int count);
    void composite();
    void present();
    void drawHud();

    platform::FrameClock& clock_;
    sound::SoundSystem* soundSystem_;
    gfx::Device& device_;
    DemoOptions options_;
    std::unique_ptr<DemoState> state_;
    DirectorValues values_;
    TitleValues title_;
    std::vector<SceneStart> sceneStarts_;
};

}  // namespace demo
