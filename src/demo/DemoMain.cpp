/*
 * Runs the demo as a chain of scenes, painting and presenting one frame per updateFrame() call.
 * createDemo() has to come first, since starting a scene or updating a frame does nothing without
 * the state it builds. startScene() then resets the per-scene values, and each update paints into
 * the lasting paint canvas, composites it and shows it. A finished scene raises sceneFinished,
 * which is acted on after its frame has been presented. The fade and the one-time cues live in
 * values_ and carry across scenes.
 */
#include "demo/DemoMain.h"

#include <cstdio>
#include <string>

#include "demo/DemoTexts.h"
#include "display/Assertion.h"
#include "display/Display.h"
#include "gfx/TextureFile.h"
#include "platform/ShownPath.h"
#include "platform/TickCount.h"
#include "sound/SoundSystem.h"

namespace demo {

namespace {

constexpr surfaces::Color kSecondTextColor{0x3C000000u};   // black, alpha 60
constexpr surfaces::Color kClosingTextColor{0xFF000000u};  // black, opaque
constexpr float kTextSize = 3.0f;
constexpr float kTextBrushScale = 3.0f;
constexpr float kTextJitter = 200.0f;
constexpr float kMaxColorFactor = 4.0f;
constexpr std::uint32_t kClosingCueMs = 7000;
constexpr std::uint32_t kFadeAfterMs = 10000;
constexpr std::uint32_t kFadeStep = 5;
constexpr float kBackgroundVolumeFromTitle = 0.5f;

}  // namespace

const char* sceneName(SceneKind kind) {
    switch (kind) {
    case SceneKind::OpeningSequence: return "OpeningSequence";
    case SceneKind::TitleScene: return "TitleScene";
    case SceneKind::SecondSequence: return "SecondSequence";
    case SceneKind::ClosingSequence: return "ClosingSequence";
    default: return "None";
    }
}

DemoMain::DemoMain(platform::FrameClock& clock, sound::SoundSystem* soundSystem, gfx::Device& device,
                   DemoOptions options)
    : clock_(clock), soundSystem_(soundSystem), device_(device), options_(options) {
    sceneStarts_.reserve(4);  // one per scene: scene starts allocate nothing during the run
}

DemoMain::~DemoMain() { destroyDemo(); }

// After a failure the file is decoded a second time, just to learn the reason. If that decoding
// succeeds, the file is good and the device is named as the cause.
void DemoMain::loadTexture(const char* file, OwnedTexture& texture) {
    if (gfx::succeeded(device_.createTextureFromFile(file, texture.out()))) return;
    texture.id = gfx::TextureId::None;
    // The device only says that it failed; the file itself tells why.
    std::string why;
    gfx::TextureImage image;
    if (gfx::loadTextureFile(file, &image, &why)) why = "the graphics device could not make a texture of it";
    TESSARY_REPORT(("Could not load " + platform::quotedPath(file) + ": " + why + ".").c_str());
}

// The order matters towards the end: the painting set takes the raw brush and canvas pointers and
// the texture ids, so these must exist before it is filled, and the presets are built from the
// filled set.
void DemoMain::createDemo() {
    state_ = std::make_unique<DemoState>(clock_, device_);
    DemoState& s = *state_;
    s.paintCanvas = std::make_unique<surfaces::Canvas>(device_, 4);
    s.levelCanvas = std::make_unique<surfaces::Canvas>(device_, 4);
    s.compositeCanvas = std::make_unique<surfaces::Canvas>(device_, 0);

    loadTexture("Data//canvas.jpg", s.paperTexture);
    loadTexture("Data//brushA1.tga", s.brushTexture);
    loadTexture("Data//brushA2_small.tga", s.brushTexture2);
    loadTexture("Data//brush1.jpg", s.brushTexture3);
    if (s.brushTexture3.id == gfx::TextureId::None) TESSARY_REPORT("Could not load texture.");

    s.brush = std::make_unique<surfaces::Brush>(device_);
    s.fontWriter = std::make_unique<FontWriter>(device_, gfx::kScreenMode.width, gfx::kScreenMode.height);

    for (int i = 0; i < kSoundCount; ++i) {
        loadSound(kSoundFiles[i].path, i);
        // The result is not looked at.
        if (kSoundFiles[i].loops && s.sounds[i]) s.sounds[i]->setLoopCount(-1);
    }

    s.paintingSet = surfaces::PaintingSet{&s.blendState, s.brush.get(), s.paintCanvas.get(), s.brushTexture.id,
                                          s.paperTexture.id};
    s.presets = std::make_unique<surfaces::RenderPresets>(device_, s.paintingSet);
    // So that the first frame's delta does not include the loading time.
    clock_.lastTick = platform::tickCount();
}

void DemoMain::destroyDemo() { state_.reset(); }

// The tools refer to objects inside the state, so they are made afresh for each use and must not
// outlive destroyDemo().
strokes::PaintingTools DemoMain::paintingTools() {
    DemoState& s = *state_;
    return {*s.levelCanvas, *s.brush, *s.presets, *s.paintCanvas};
}

// Plays the stroke pictures for the current frame. The settings are gathered anew on each call, so
// a change to s.settings, such as the growing colour factor, takes effect with the next call. The
// finish is only recorded here; updateFrame() acts on it later.
void DemoMain::playPictures() {
    DemoState& s = *state_;
    const SceneSettings& settings = s.settings;
    const strokes::PlaybackSettings playing{settings.nameFormat, settings.minFrameTime, settings.lastFrame,
                                            {settings.strokeAlpha, settings.sizeFactor, settings.colorFactor}};
    const strokes::PlaybackStep step = strokes::playStrokeFrame(s.playback, playing, paintingTools(), clock_.now);
    if (values_.sceneKind == SceneKind::OpeningSequence && step.reachedPicture == kOpeningCueFrame)
        playSound(kOpeningCueSound);
    if (step.sequenceFinished) values_.sceneFinished = true;
}

// A failed load stores null in the slot, which createDemo() checks before it sets looping and
// playSound() uses to tell a missing sound from a failed play.
void DemoMain::loadSound(const char* file, int index) {
    if (!state_) return;
    if (!soundSystem_) {
        TESSARY_REPORT("No sound system.");
        return;
    }
    sound::Sound* created = nullptr;
    if (soundSystem_->createSound(file, &created, platform::shownPath(file).c_str()) != sound::Ok) {
        TESSARY_REPORT(soundSystem_->lastError().c_str());
        created = nullptr;
    }
    state_->sounds[index] = created;
}

// The play is tried even when the slot is null, and the cause is sorted out after it fails. With
// no sound system it returns silently, because loadSound() has already reported that.
void DemoMain::playSound(int index) {
    if (!state_ || !soundSystem_) return;
    if (soundSystem_->playSound(state_->sounds[index], &state_->channels[index]) == sound::Ok) return;
    if (state_->sounds[index] == nullptr) {
        // Its load failed and was reported; say which file each play misses.
        TESSARY_REPORT(("cannot play " + platform::quotedPath(kSoundFiles[index].path) + ": it did not load").c_str());
    } else {
        TESSARY_REPORT(soundSystem_->lastError().c_str());
    }
}

// When updateFrame() calls this, present() has already counted the finished frame, so frameCount
// is the number of the new scene's first frame: after frames 0 to 99 it is 100.
void DemoMain::startScene(SceneKind kind) {
    if (!state_) return;
    DemoState& s = *state_;
    s.playback.loadTime = clock_.now;
    values_.sceneFinished = false;
    values_.sceneKind = kind;
    values_.ringStepCount = 0;
    clock_.sceneElapsed = 0;
    // The range test relies on the scenes being declared in playing order in SceneKind.
    if (kind >= SceneKind::OpeningSequence && kind <= SceneKind::ClosingSequence)
        sceneStarts_.push_back({kind, values_.frameCount});

    switch (kind) {
    case SceneKind::OpeningSequence:
        applySceneSettings(sceneSettingsFor(kind));
        playSound(kOpeningSound);
        break;
    case SceneKind::TitleScene:
        // The title scene applies no settings: the opening sequence's stay active, unused.
        playSound(kTitleLoopSound);
        s.channels[kBackgroundSound].setVolume(kBackgroundVolumeFromTitle);
        break;
    case SceneKind::SecondSequence:
        applySceneSettings(sceneSettingsFor(kind));
        break;
    case SceneKind::ClosingSequence:
        applySceneSettings(sceneSettingsFor(kind));
        playSound(kClosingSound);
        break;
    default:
        break;
    }
}

// The settings are copied, so the second sequence can raise its colour factor without changing the
// values they came from.
void DemoMain::applySceneSettings(const SceneSettings& settings) {
    DemoState& s = *state_;
    s.settings = settings;
    s.playback.startSequence();
}

// Writes the lines as brush strokes into the paint canvas, on top of what the scene has painted so
// far. With a count of 0 the canvas painting is still begun and ended, which happens in the second
// sequence whenever no text is due.
void DemoMain::textPass(surfaces::Color color, const TextLine* lines, int count) {
    DemoState& s = *state_;
    s.presets->beginCanvasPainting();
    s.brush->bind();
    s.brush->setColor(color, kTextJitter);
    s.presets->setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
    s.presets->usePaintingPreset();
    for (int i = 0; i < count; ++i)
        s.strokeFont->drawText(lines[i].text, *s.brush, lines[i].x, lines[i].y, kTextSize, kTextBrushScale);
    s.paintCanvas->endPaint();
}

void DemoMain::updateFrame() {
    if (!state_) return;
    DemoState& s = *state_;

    switch (values_.sceneKind) {
    case SceneKind::OpeningSequence:
        playPictures();
        break;
    case SceneKind::SecondSequence: {
        playPictures();
        if (values_.secondCuePending) {
            playSound(kSecondSound);
            values_.secondCuePending = false;
        }
        // The period is in seconds (the heads-up line multiplies it by 1000 for ms), so the factor
        // grows by 0.01 per second: a 20 ms frame adds 0.0002.
        if (s.playback.frameIndex > 40) {
            // Grows with frame time, after this frame's pictures used the old value.
            s.settings.colorFactor = s.settings.colorFactor + clock_.period * 0.01f;
            if (s.settings.colorFactor > kMaxColorFactor) s.settings.colorFactor = kMaxColorFactor;
        }
        // Two entries are enough because the windows do not overlap: pictures 51 to 59 show one
        // line, 66 to 84 show two. Widening a window until they meet needs a larger array.
        TextLine lines[2];
        int count = 0;
        if (s.playback.frameIndex > 50 && s.playback.frameIndex < 60) {
            lines[count++] = {kOldText, 260.0f, 160.0f};
        }
        if (s.playback.frameIndex > 65 && s.playback.frameIndex < 85) {
            lines[count++] = {kPaintText, 240.0f, 180.0f};
            lines[count++] = {kBeautifulText, 240.0f, 200.0f};
        }
        textPass(kSecondTextColor, lines, count);
        break;
    }
    case SceneKind::ClosingSequence: {
        // The step is per frame and not per second, so a channel at 0.5 falls silent after about
        // five frames. A channel whose volume cannot be read is skipped.
        for (int index : {kBackgroundSound, kTitleLoopSound}) {
            float v = 0.0f;
            if (s.channels[index].getVolume(&v) == sound::Ok) {
                v = v - 0.1f;
                if (v < 0.0f) v = 0.0f;
                s.channels[index].setVolume(v);
            }
        }
        playPictures();
        // sceneFinished stays set here, since no scene follows to clear it, so this block runs in
        // every later frame and rewrites the closing texts each time.
        if (values_.sceneFinished) {
            if (!values_.fadeStarted) {
                values_.fadeStartTime = clock_.now;
                values_.fadeStarted = true;
            }
            const std::uint32_t elapsed = clock_.now - values_.fadeStartTime;
            // Darkening starts after 10 s and goes by frames: 51 steps of 5 reach 255, and the
            // 52nd passes it and raises the quit request.
            if (elapsed > kFadeAfterMs) values_.fadeLevel += kFadeStep;
            if (elapsed > kClosingCueMs && values_.closingCuePending) {
                playSound(kFarewellSound);
                values_.closingCuePending = false;
            }
            // The clamp must come before composite(), which narrows 255 - fadeLevel to a byte: an
            // unclamped 260 would wrap to 251 and flash the picture almost fully bright.
            if (values_.fadeLevel > 255) {
                values_.fadeLevel = 255;
                values_.quitRequested = true;  // this frame is still completed and presented
            }
            const TextLine lines[2] = {{kNextEpisodeText, 240.0f, 65.0f}, {kDogAndBearText, 240.0f, 90.0f}};
            textPass(kClosingTextColor, lines, 2);
        }
        break;
    }
    case SceneKind::TitleScene:
        updateTitleScene(s, values_, title_, *this);
        break;
    default:
        break;
    }

    composite();
    present();

    // Changing scene after present() lets the finished scene's last frame reach the screen, and
    // the new scene takes its load time from the clock that present() has just ticked.
    if (values_.sceneFinished) {
        switch (values_.sceneKind) {
        case SceneKind::OpeningSequence: startScene(SceneKind::TitleScene); break;
        case SceneKind::TitleScene: startScene(SceneKind::SecondSequence); break;
        case SceneKind::SecondSequence: startScene(SceneKind::ClosingSequence); break;
        default: break;  // nothing follows the closing sequence
        }
    }
}

// The grey level scales the painting's brightness: a fadeLevel of 0 gives 255, 100 gives 155 and
// 255 gives 0.
void DemoMain::composite() {
    DemoState& s = *state_;
    const auto g = static_cast<std::uint8_t>(255 - values_.fadeLevel);
    s.presets->compositeCanvas(*s.paintCanvas, *s.compositeCanvas, g, values_.compositeClearPending);
    values_.compositeClearPending = false;
}

// The clock is ticked after the drawing, so everything painted in one frame sees the same time,
// and the heads-up line shows the period measured at the previous tick.
void DemoMain::present() {
    DemoState& s = *state_;
    display::beginFrame();
    s.presets->drawScreen(*s.compositeCanvas);
    if (options_.hud) drawHud();
    platform::tickFrameClock(clock_, platform::tickCount());
    display::endFrame();
    ++values_.frameCount;
}

void DemoMain::drawHud() {
    DemoState& s = *state_;
    char line[192];
    // snprintf cuts the line to fit the buffer, so a long renderer name loses its end and cannot
    // overrun it.
    std::snprintf(line, sizeof line, "%6.2f ms   %s   picture %d   frame %u   %s", clock_.period * 1000.0f,
                  sceneName(values_.sceneKind), static_cast<int>(s.playback.frameIndex),
                  static_cast<unsigned>(values_.frameCount), options_.renderer.c_str());
    // Dark text on a pale shadow reads over both the paper and the painting.
    s.fontWriter->drawText(line, 9, 7, 0xC0FFFFFFu, *s.brush, s.blendState);
    s.fontWriter->drawText(line, 8, 6, 0xFF000000u, *s.brush, s.blendState);
    // The presets share this blend state, so it is reset after the text and before the next
    // frame's painting.
    s.blendState.reset();
}

}  // namespace demo
