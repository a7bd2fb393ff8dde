#pragma once
// What the browser tests compare between the web build and the native one, written once and built for both:
// a frame painted the player's way through the device behind the display, and a mix of a production's sounds
// through the sound system. The web page (WebChecks.cpp) runs them on WebGL2 and with the browser's MP3
// decoding; the native reference (ReferenceChecks.cpp) on the CPU device and libmpg123.

#include <cstdint>
#include <string>
#include <vector>

namespace webcheck {

struct CheckFrame {
    std::vector<std::uint8_t> canvas;  // 512 x 256, BGRA, top row first
    std::vector<std::uint8_t> back;    // 1024 x 768, BGRA, top row first
    int refused = 0;                   // device calls that failed
};

// Paints two frames as the player does (jittered brush stamps into a canvas render target, the paper and the
// canvas on the back buffer) with the production's brush and paper textures from `dataFolder`/Data, on the
// device of the display (which must exist). The brush's second level is filled from memory in BGRA.
CheckFrame paintCheckFrame(const std::string& dataFolder);

// The production's eight sounds from `dataFolder`/Data: two looping (as the player loops them) and cues started
// at set frames, volumes changed on the way; `frames` stereo frames mixed offline. Empty, with the reason in
// `error`, when the sound system or a sound cannot be made.
std::vector<float> mixCheckSounds(const std::string& dataFolder, std::size_t frames, std::string* error);

}  // namespace webcheck
