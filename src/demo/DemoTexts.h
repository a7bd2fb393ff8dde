#pragma once
// The texts the scenes write in the stroke font, named once: the scenes draw them, and building the demo checks
// that the font has a glyph for every character of them (a font without one plays with blank texts).

namespace demo {

inline constexpr const char* kGroupNameText = "zalte";           // the title scene
inline constexpr const char* kTitleText = "orvanel o";            // the title scene
inline constexpr const char* kOldText = "i might be old";         // the second sequence
inline constexpr const char* kPaintText = "but i paint";          // the second sequence
inline constexpr const char* kBeautifulText = "myself beautiful"; // the second sequence
inline constexpr const char* kNextEpisodeText = "next episode";   // the closing sequence
inline constexpr const char* kDogAndBearText = "dog and bear";    // the closing sequence

}  // namespace demo
