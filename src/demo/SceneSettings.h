#pragma once
// The four scenes, always in this order, and the settings a picture sequence runs with. The title scene has
// no record of its own: it runs on whatever the opening sequence left active and uses none of it.

#include <array>
#include <cstdint>

#include "strokes/LayerPainter.h"

namespace demo {

enum class SceneKind : std::int32_t {
    OpeningSequence = 0,  // pictures kir01..kir58
    TitleScene = 1,       // procedural bands and ray burst, the group name and the title
    SecondSequence = 2,   // pictures tst01..tst88, with texts
    ClosingSequence = 3,  // pictures k1..k7, texts, the fade-out and the end
    None = 4,             // before the first scene
};

struct SceneSettings {
    std::uint32_t minFrameTime = 300;       // ms from loading a picture until the next may load
    std::array<char, 128> nameFormat{};     // printf pattern of a picture's file base name; one int argument
    std::array<char, 128> folder{};         // kept with the settings; nothing reads it
    std::array<char, 128> unusedText{};     // always empty
    std::uint32_t lastFrame = 0;            // number of the sequence's last picture
    float sizeFactor = 1.0f;                // factor on every painted stroke's brush size
    std::uint8_t strokeAlpha = strokes::kStrokeAlpha;  // alpha of every painted stroke
    float colorFactor = 1.0f;               // factor on green and red (as signed bytes); 0 switches it off
};

// The record a sequence starts with; rebuilt from constants on every call. Kinds without a record (the title
// scene, None) give the defaults.
SceneSettings sceneSettingsFor(SceneKind kind);

}  // namespace demo
