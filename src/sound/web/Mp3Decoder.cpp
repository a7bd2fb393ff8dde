// MP3 decoding on the web: the browser's. The page decodes every MP3 of the production while it loads (the
// table Module.tessaryDecodedSounds, filled by web/tessary-page.js) and this takes the result for the same
// bytes. See Mp3Decoder.h.

#include "sound/Mp3Decoder.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "sound/AudioFormat.h"

namespace sound {
namespace {

// Finds the page's decoding of `size` bytes at `data` and keeps it for takeDecoded. Returns its frame count;
// -1 when the page did not decode these bytes, -2 when the browser could not (the reason in decodedError).
EM_JS(double, findDecoded, (const uint8_t* data, size_t size), {
    const table = Module.tessaryDecodedSounds;
    const entry = table && table.get(Module.tessarySoundKey(HEAPU8.subarray(data, data + size)));
    Module.tessaryFoundSound = entry || null;
    if (!entry) return -1;
    if (entry.error) return -2;
    return entry.channels[0].length;
});

// The channel count of the sound findDecoded found.
EM_JS(int, decodedChannels, (), { return Module.tessaryFoundSound.channels.length; });

// Writes the found sound into `stereo` (interleaved; mono doubled) and lets it go.
EM_JS(void, takeDecoded, (float* stereo), {
    const channels = Module.tessaryFoundSound.channels;
    const left = channels[0], right = channels[channels.length > 1 ? 1 : 0];
    const out = HEAPF32.subarray(stereo >> 2, (stereo >> 2) + left.length * 2);
    for (let i = 0; i < left.length; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    Module.tessaryFoundSound = null;
});

// Why the browser could not decode the found bytes (malloc'd; the caller frees it).
EM_JS(char*, decodedError, (), {
    const text = String(Module.tessaryFoundSound.error);
    Module.tessaryFoundSound = null;
    const bytes = lengthBytesUTF8(text) + 1;
    const out = _malloc(bytes);
    stringToUTF8(text, out, bytes);
    return out;
});

}  // namespace

Result decodeMp3(const uint8_t* data, size_t size, DecodedAudio* out, std::string* error) {
    *out = DecodedAudio{};
    const double frames = findDecoded(data, size);
    if (frames == -1) {
        if (error) *error = "the page did not decode it while loading (it was not in the production's file list)";
        return BadFormat;
    }
    if (frames < 0) {
        char* why = decodedError();
        if (error) *error = std::string("the browser cannot decode it (") + why + ")";
        std::free(why);
        return BadFormat;
    }
    if (frames < 1 || frames > static_cast<double>(MaxSoundFrames)) {
        if (error) *error = frames < 1 ? "it holds no sound" : "it is longer than 20 minutes";
        return BadFormat;
    }
    out->sourceRate = SampleRate;  // the browser decoded it at our rate already
    out->sourceChannels = decodedChannels();
    out->samples.resize(static_cast<size_t>(frames) * 2);
    takeDecoded(out->samples.data());
    return Ok;
}

}  // namespace sound
