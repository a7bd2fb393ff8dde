#pragma once
// The player's sound system as start-up makes it: 100 channels, played live (or offline, for capture).
//
// How it fails: a sound system that cannot be created or initialised makes the run impossible; the failure is
// shown as "Can not create system." or "Can not init." (with the sound system's reason) captioned "Sound error",
// and the player then ends with ExitNoSound. The one warning the sound system can give (no sound card: it plays
// silently instead) goes to stderr, or nowhere when the player runs quiet.

#include <memory>

#include "sound/SoundSystem.h"

namespace app {

constexpr int ExitNoSound = 255;
constexpr const char* kSoundErrorCaption = "Sound error";
constexpr int kSoundChannels = 100;

// Creates and initialises the sound system; null after showing why it could not.
std::unique_ptr<sound::SoundSystem> startSoundSystem(bool quiet, sound::OutputMode output = sound::OutputMode::Live);

}  // namespace app
