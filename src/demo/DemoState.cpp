#include "demo/DemoState.h"

#include "demo/DemoTexts.h"
#include "display/Assertion.h"
#include "platform/ShownPath.h"

namespace demo {

namespace {

// One report naming every character of the scenes' texts the font leaves blank (a file that cannot be opened
// has been reported already, and is not reported again here).
void reportMissingGlyphs(const font::StrokeFontWriter& font) {
    const std::string missing = font.missingGlyphs(
        {kGroupNameText, kTitleText, kOldText, kPaintText, kBeautifulText, kNextEpisodeText, kDogAndBearText});
    if (missing.empty()) return;
    std::string list;
    for (const char c : missing) (list += list.empty() ? "" : " ") += c;
    const std::string message = "The font " + platform::quotedPath(font::kFontPath) + " has no glyph that draws " +
                                list + ": the texts are written without them.";
    TESSARY_REPORT(message.c_str());
}

}  // namespace

OwnedTexture::~OwnedTexture() {
    if (id != gfx::TextureId::None) device_.release(id);
}

DemoState::DemoState(platform::FrameClock& frameClock, gfx::Device& drawingDevice)
    : device(drawingDevice), clock(&frameClock) {
    // The blend state has been built (defaults applied to the device) before this body runs.
    strokeFont = std::make_unique<font::StrokeFontWriter>();
    if (strokeFont->load()) reportMissingGlyphs(*strokeFont);
    settings = SceneSettings{};
    playback = strokes::makePlayerPlayback();
    bandPool = std::make_unique<strokes::StrokePool>(kTitlePoolStrokes);
    ringPool = std::make_unique<strokes::StrokePool>(kTitlePoolStrokes);
}

DemoState::~DemoState() = default;

}  // namespace demo
