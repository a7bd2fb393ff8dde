#include "sound/LiveOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

#include "sound/AudioFormat.h"

namespace sound {
namespace {

SDL_AudioSpec wantedSpec(void* self, SDL_AudioCallback callback) {
    SDL_AudioSpec wanted{};
    wanted.freq = SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = OutputChannels;
    wanted.samples = LiveBufferFrames;
    wanted.callback = callback;
    wanted.userdata = self;
    return wanted;
}

// While SDL probes its drivers, ALSA prints a paragraph of its own to stderr when there is no card; our one line
// says it better. SDL loads libasound at run time, so we reach its error hook the same way; it is put back
// afterwards so later ALSA errors still show. Without libasound there is nothing to quieten.
class QuietAlsa {
public:
    QuietAlsa() {
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (library_ == nullptr) return;
        setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (setHandler_ != nullptr) setHandler_(&QuietAlsa::ignore);
    }
    ~QuietAlsa() {
        if (setHandler_ != nullptr) setHandler_(nullptr);  // null restores ALSA's own printer
        if (library_ != nullptr) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void ignore(const char*, int, const char*, int, const char*, ...) {}

    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};

// Opens the default device of the running audio subsystem, in exactly our format (SDL converts behind it).
SDL_AudioDeviceID openDevice(void* self, SDL_AudioCallback callback) {
    const SDL_AudioSpec want = wantedSpec(self, callback);
    SDL_AudioSpec have{};
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

}  // namespace

void warnOnStderr(const std::string& warning) { std::fprintf(stderr, "sound: %s\n", warning.c_str()); }

std::unique_ptr<LiveOutput> LiveOutput::open(Pull pull, void* context, std::string* error,
                                             const WarningSink& warnings) {
    std::unique_ptr<LiveOutput> output(new LiveOutput(pull, context));
    std::string reason;
    const QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        output->device_ = openDevice(output.get(), &LiveOutput::feed);
        if (output->device_ == 0) {
            reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    } else {
        reason = SDL_GetError();
    }
    if (output->device_ == 0) {
        if (warnings) warnings("no sound card (" + reason + "); continuing without sound output");
        // An explicit driver name overrides SDL_AUDIODRIVER, which may be what named a missing driver.
        if (SDL_AudioInit("dummy") != 0) {
            if (error != nullptr) *error = std::string("no audio output, not even the silent one: ") + SDL_GetError();
            return nullptr;
        }
        output->fallback_ = true;
        output->device_ = openDevice(output.get(), &LiveOutput::feed);
        if (output->device_ == 0) {
            if (error != nullptr) *error = std::string("no audio output, not even the silent one: ") + SDL_GetError();
            SDL_AudioQuit();
            return nullptr;
        }
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    output->driverName_ = driver != nullptr ? driver : "";
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

LiveOutput::~LiveOutput() {
    SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    if (fallback_) {
        SDL_AudioQuit();
    } else {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void LiveOutput::feed(void* self, uint8_t* stream, int bytes) {
    const auto* output = static_cast<const LiveOutput*>(self);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * OutputChannels);
    output->pull_(output->context_, reinterpret_cast<float*>(stream), frames);
}

}  // namespace sound
