/*
 * Builds the settings of a picture sequence from constants, returning a fresh copy by value, so
 * changes a caller makes do not reach later runs.
 */
#include "demo/SceneSettings.h"

#include <cstring>

namespace demo {

namespace {

template <std::size_t N>
void setText(std::array<char, N>& field, const char* text) {
    field.fill('\0');
    // Copies at most N - 1 characters, so the last byte stays the zero written by fill and longer
    // text is cut.
    std::strncpy(field.data(), text, N - 1);
}

SceneSettings make(std::uint32_t minFrameTime, const char* nameFormat, const char* folder, std::uint32_t lastFrame,
                   float sizeFactor, float colorFactor) {
    SceneSettings s;
    s.minFrameTime = minFrameTime;
    setText(s.nameFormat, nameFormat);
    setText(s.folder, folder);
    s.lastFrame = lastFrame;
    s.sizeFactor = sizeFactor;
    s.strokeAlpha = strokes::kStrokeAlpha;
    s.colorFactor = colorFactor;
    return s;
}

}  // namespace

SceneSettings sceneSettingsFor(SceneKind kind) {
    switch (kind) {
    case SceneKind::OpeningSequence:
        // The pattern pads to two digits: picture 7 is kir07, whereas the closing pattern gives
        // k7.
        return make(300, "kir%02i", "kir//", 58, 1.0f, 2.0f);
    case SceneKind::SecondSequence:
        return make(0, "tst%02i", "Test1//", 88, 1.5f, 1.0f);
    case SceneKind::ClosingSequence:
        return make(3142, "k%i", "", 7, 1.0f, 0.0f);
    default:
        return SceneSettings{};
    }
}

}  // namespace demo
