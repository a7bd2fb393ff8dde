#pragma once
// Decodes a whole MPEG audio file (layer 3, and layers 1 and 2, which the same decoder reads) from memory into
// the player's format (AudioFormat.h), with libmpg123. On the web (web/Mp3Decoder.cpp) the browser decodes
// instead: the page decodes each MP3 of the production while it loads (decodeAudioData, at 44.1 kHz, gapless
// as here) and this hands over the result for the same bytes; bytes the page did not decode fail as BadFormat.
//
// Gapless: the encoder delay and the end padding named in a LAME/Xing info tag are cut, so a file encoded from
// N frames gives back N frames and a loop has no silence at its seam. Mono is doubled to stereo; other sample
// rates are converted to 44.1 kHz by linear interpolation (Resampler.h).
//
// Fails (returns BadFormat, `error` says why) on: no MPEG audio at all, a file that ends inside a frame or
// before the length its tag announces (truncated), a tagged file that holds all its bytes but not all its
// samples (damaged frames), a stream that changes its sample rate midway, damage the decoder cannot resync over,
// or a sound longer than MaxSoundFrames (refused from its tag before decoding when it has one, else as soon as
// decoding passes the limit, so memory stays bounded). Never crashes on any input (it has a fuzz target).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/Result.h"

namespace sound {

struct DecodedAudio {
    std::vector<float> samples;  // stereo interleaved at SampleRate
    int sourceRate = 0;          // the file's own rate, before conversion
    int sourceChannels = 0;      // the file's own channel count
    size_t frames() const { return samples.size() / 2; }
};

// On failure `out` is left empty and `error` (if not null) holds one sentence without the file name.
Result decodeMp3(const uint8_t* data, size_t size, DecodedAudio* out, std::string* error);

}  // namespace sound
