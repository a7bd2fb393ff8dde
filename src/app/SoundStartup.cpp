/*
 * Creates and then initialises the sound system, passing ownership to the caller only when both
 * steps succeed.
 */
#include "app/SoundStartup.h"

#include "platform/Reporter.h"

namespace app {

std::unique_ptr<sound::SoundSystem> startSoundSystem(bool quiet, sound::OutputMode output) {
    std::unique_ptr<sound::SoundSystem> system;
    if (sound::SoundSystem::create(&system) != sound::Ok) {
        platform::reporter().show(kSoundErrorCaption, "Can not create system.");
        return nullptr;
    }
    const sound::WarningSink warnings = quiet ? sound::WarningSink{} : sound::warnOnStderr;
    if (system->init(kSoundChannels, output, warnings) != sound::Ok) {
        const std::string& why = system->lastError();
        // The message is built while the system still exists; the return below destroys the one
        // that failed to initialise.
        platform::reporter().show(kSoundErrorCaption, "Can not init." + (why.empty() ? "" : " " + why));
        return nullptr;
    }
    return system;
}

}  // namespace app
