/*
 * Ties the mixer, the decoded sounds and the optional live device together. Sounds are decoded
 * into sounds_, playSound hands their raw sample pointers to the mixer, and mixed frames leave
 * either through pull, run by the device, or through renderFrames, run by the caller. mutex_
 * guards the mixer alone, since pull may run on another thread; sounds_, lastError_ and the state
 * flags are touched without it, so calls that use them must not overlap. init has to succeed
 * before loading, playing or rendering.
 */
#include "sound/SoundSystem.h"

#include <algorithm>

#include "sound/AudioFormat.h"
#include "sound/Mp3Decoder.h"
#include "toolkit/WholeFile.h"

namespace sound {
namespace {

// Shared by every system in the process; an entry is used up by the first call that takes it, so
// one injection fails one create or init.
InjectedFailures pendingFailures;

// Takes the pending injected failure in `slot`, if any, leaving Ok behind.
Result takeInjected(Result& slot) {
    const Result result = slot;
    slot = Ok;
    return result;
}

}  // namespace

Result SoundSystem::create(std::unique_ptr<SoundSystem>* out) {
    if (const Result injected = takeInjected(pendingFailures.create); injected != Ok) {
        if (out != nullptr) out->reset();
        return injected;
    }
    if (out == nullptr) return InvalidArgument;
    out->reset(new SoundSystem());
    return Ok;
}

void SoundSystem::injectFailures(const InjectedFailures& failures) { pendingFailures = failures; }

SoundSystem::~SoundSystem() { release(); }

Result SoundSystem::fail(Result result, std::string message) {
    lastError_ = std::move(message);
    return result;
}

Result SoundSystem::init(int maxChannels, OutputMode output, const WarningSink& warnings) {
    if (const Result injected = takeInjected(pendingFailures.init); injected != Ok)
        return fail(injected, "init failed on purpose (a test asked for it)");
    if (initialized_) return fail(AlreadyInitialized, "init: the sound system is already initialised");
    if (maxChannels < 1 || maxChannels > MaxChannels)
        return fail(InvalidArgument, "init: " + std::to_string(maxChannels) + " channels (1 to " +
                                         std::to_string(MaxChannels) + " are possible)");
    {
        // The channels must exist before the device opens, because it starts pulling at once; from
        // then on the mixer may be in use on another thread.
        std::lock_guard lock(mutex_);
        mixer_.setChannelCount(maxChannels);
    }
    if (output == OutputMode::Live) {
        std::string why;
        output_ = LiveOutput::open(&SoundSystem::pull, this, &why, warnings);
        // Takes the channels back and leaves initialized_ false, so init can be tried again.
        if (!output_) {
            std::lock_guard lock(mutex_);
            mixer_.setChannelCount(0);
            return fail(OutputFailed, "init: " + why);
        }
    }
    mode_ = output;
    initialized_ = true;
    return Ok;
}

Result SoundSystem::createSound(const char* path, Sound** out, const char* shownName) {
    if (out != nullptr) *out = nullptr;
    if (path == nullptr || out == nullptr) return fail(InvalidArgument, "createSound: no path or no result");
    const char* name = shownName != nullptr ? shownName : path;
    if (!initialized_) return fail(NotInitialized, std::string("cannot load \"") + name + "\": not initialised");
    std::vector<uint8_t> bytes;
    toolkit::FileError error;
    // An empty file is refused here as FileUnreadable; empty data given straight to
    // createSoundFromMemory fails as BadFormat instead.
    if (!toolkit::readWholeFile(path, &bytes, &error, MaxFileBytes) || bytes.empty()) {
        // The sound is shown by its own name, which need not be its path.
        const std::string why = error.why.empty() ? "the file is empty" : error.why;
        return fail(FileUnreadable, std::string("cannot load \"") + name + "\": " + why);
    }
    return createSoundFromMemory(name, bytes.data(), bytes.size(), out);
}

Result SoundSystem::createSoundFromMemory(const char* name, const uint8_t* data, size_t size, Sound** out) {
    if (out != nullptr) *out = nullptr;
    if (name == nullptr || out == nullptr || (data == nullptr && size > 0))
        return fail(InvalidArgument, "createSound: no name, data or result");
    if (!initialized_) return fail(NotInitialized, std::string("cannot load \"") + name + "\": not initialised");
    DecodedAudio audio;
    std::string why;
    const Result decoded = decodeMp3(data, size, &audio, &why);
    if (decoded != Ok) return fail(decoded, std::string("cannot load \"") + name + "\": " + why);
    // Each sound has its own allocation, so the pointer handed out stays good when sounds_ grows.
    sounds_.push_back(std::unique_ptr<Sound>(new Sound(name, std::move(audio.samples))));
    *out = sounds_.back().get();
    return Ok;
}

Result SoundSystem::playSound(Sound* sound, Channel* out) {
    if (out != nullptr) *out = Channel{};
    if (!initialized_) return fail(NotInitialized, "playSound: not initialised");
    if (sound == nullptr) return fail(InvalidHandle, "playSound: no sound (was it loaded?)");
    // Looks the pointer up by address first, so one that is not in the list is refused without
    // being read.
    const bool ours = std::any_of(sounds_.begin(), sounds_.end(), [&](const auto& s) { return s.get() == sound; });
    if (!ours || sound->isReleased())
        return fail(InvalidHandle, "playSound: not a sound of this system");
    ChannelId id;
    Result result;
    int channelCount;
    {
        // The channel count is copied under the lock too, so the message can be built after
        // letting go and a pull waits less.
        std::lock_guard lock(mutex_);
        result = mixer_.play(sound->samples(), sound->frames(), sound->loopCount(), &id);
        channelCount = mixer_.channelCount();
    }
    if (result == NoFreeChannel)
        return fail(result, "cannot play \"" + sound->name() + "\": all " + std::to_string(channelCount) +
                                " channels are playing");
    if (result != Ok) return fail(result, "cannot play \"" + sound->name() + "\"");
    if (out != nullptr) *out = Channel(this, id);
    return Ok;
}

Result SoundSystem::renderFrames(size_t frames, float* stereoOut) {
    if (!initialized_) return fail(NotInitialized, "renderFrames: not initialised");
    if (mode_ != OutputMode::Offline) return fail(WrongOutputMode, "renderFrames: the system plays live");
    if (stereoOut == nullptr && frames > 0) return fail(InvalidArgument, "renderFrames: no buffer");
    std::lock_guard lock(mutex_);
    mixer_.mix(stereoOut, frames);
    return Ok;
}

Result SoundSystem::release() {
    // Closed without holding mutex_: closing waits for a running pull, and that pull may itself be
    // waiting for the mutex.
    output_.reset();  // no callback runs after this
    {
        std::lock_guard lock(mutex_);
        // Drops the channels before the samples go, as the slots point straight into the sounds'
        // vectors.
        mixer_.setChannelCount(0);
    }
    // The emptied objects stay in sounds_, so old pointers can still be looked up, and playSound
    // refuses them even after a new init.
    for (auto& sound : sounds_) sound->release();
    initialized_ = false;
    mode_ = OutputMode::Offline;
    return Ok;
}

std::string SoundSystem::outputDriver() const { return output_ ? output_->driverName() : std::string(); }

int SoundSystem::playingChannels() const {
    std::lock_guard lock(mutex_);
    return mixer_.playingCount();
}

Result SoundSystem::setChannelVolume(ChannelId id, float volume) {
    Result result;
    {
        std::lock_guard lock(mutex_);
        result = mixer_.setVolume(id, volume);
    }
    // Once the handle matches, NaN is the one thing the mixer's setVolume refuses.
    if (result == InvalidHandle) return fail(result, "setVolume: the channel's play has ended");
    if (result != Ok) return fail(result, "setVolume: the volume is not a number");
    return Ok;
}

Result SoundSystem::getChannelVolume(ChannelId id, float* volume) {
    Result result;
    {
        std::lock_guard lock(mutex_);
        result = mixer_.getVolume(id, volume);
    }
    if (result != Ok) return fail(result, "getVolume: the channel's play has ended");
    return Ok;
}

bool SoundSystem::isChannelPlaying(ChannelId id) const {
    std::lock_guard lock(mutex_);
    return mixer_.isPlaying(id);
}

// Gets the system back from the context, which init passed as `this`. It does not look at
// initialized_, which is still false when the first pulls can arrive.
void SoundSystem::pull(void* self, float* stereo, size_t frames) {
    auto* system = static_cast<SoundSystem*>(self);
    std::lock_guard lock(system->mutex_);
    system->mixer_.mix(stereo, frames);
}

}  // namespace sound
