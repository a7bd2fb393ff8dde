#include "demo/DemoState.h"

#include "demo/DemoTexts.h"
#include "display/Assertion.h"
#include "display/Display.h"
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
    // At shutdown the device goes before the record; it took its textures with it.
    if (id != gfx::TextureId::None && display::Display::hasDevice()) display::Display::getDevice()->release(id);
}

DemoState::DemoState(platform::FrameClock& frameClock)
    : strokeBuffer(new std::uint8_t[kStrokeBufferBytes]()), clock(&frameClock) {
    // The blend state has been built (defaults applied to the device) before this body runs.
    strokeFont = std::make_unique<font::StrokeFontWriter>();
    if (strokeFont->load()) reportMissingGlyphs(*strokeFont);
    settings = SceneSettings{};
    for (auto& pool : levelPools) pool = std::make_unique<strokes::StrokePool>(kLevelPoolStrokes);
    bandPool = std::make_unique<strokes::StrokePool>(kTitlePoolStrokes);
    ringPool = std::make_unique<strokes::StrokePool>(kTitlePoolStrokes);
    frameIndex = 0;
}

DemoState::~DemoState() = default;

}  // namespace demo
