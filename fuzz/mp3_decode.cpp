// Decoding MP3 bytes from memory must never crash, hang or read out of bounds, and its result must keep its
// promises: a success holds whole stereo frames of finite samples, a failure holds nothing and says why.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/Mp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound::DecodedAudio audio;
    std::string error;
    const sound::Result result = sound::decodeMp3(data, size, &audio, &error);
    if (result == sound::Ok) {
        if (audio.frames() == 0 || audio.samples.size() % 2 != 0 || audio.sourceRate <= 0) __builtin_trap();
        for (float sample : audio.samples)
            if (!std::isfinite(sample)) __builtin_trap();
    } else if (result != sound::BadFormat || error.empty() || !audio.samples.empty()) {
        __builtin_trap();
    }
    return 0;
}
