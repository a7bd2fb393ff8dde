#pragma once
// mp3encode — float PCM to MP3 with LAME, for the asset builder, the sound tests and the sound benchmark.
//
// What it does: VBR (or CBR) encoding with the LAME info tag in the first frame (encoder delay, end padding,
// frame count), which is what lets a gapless decoder (ours: sound/Mp3Decoder) give back exactly the frames that
// went in. `encodeLoopMp3` encodes one period of a loop so that it repeats without a click: the encoder sees the
// loop's own tail before its start and its own head after its end (pre- and post-roll), and the info tag's delay
// and padding are widened so that a gapless decoder drops the rolls again.
//
// What it does not do: decode, resample, or write files. It is its own static library, not part of the core, so
// that only the programs that encode link LAME.
//
// How it fails: throws std::runtime_error naming the step when LAME refuses the settings or fails, or when a loop
// is too short for its rolls; never writes partial output.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mp3encode {

struct EncodeOptions {
    int sampleRate = 44100;
    int channels = 2;       // 1 or 2
    bool vbr = true;        // VBR (quality `vbrQuality`) or CBR at `bitrate`
    int bitrate = 128;      // kbit/s, CBR only
    bool infoTag = true;    // the LAME info tag that carries the gapless information
    float vbrQuality = 4.0f;  // 0 (best) to 9
};

// `pcm` holds frames interleaved when stereo, full scale +-1.
std::vector<std::uint8_t> encodeMp3(const std::vector<float>& pcm, const EncodeOptions& options = {});

// Frames of the loop's tail put before it and of its head put after it when a loop is encoded.
inline constexpr std::size_t kLoopRollFrames = 1152;

// One period of a loop (at least 2 x kLoopRollFrames frames); the info tag is always written.
std::vector<std::uint8_t> encodeLoopMp3(const std::vector<float>& pcm, const EncodeOptions& options = {});

// The encoder library's version, for callers that record what made their files.
const char* encoderVersion();

// The encoder delay and end padding an info tag announces (frames), or false when `mp3` has no LAME tag.
bool readGaplessInfo(const std::vector<std::uint8_t>& mp3, int* delay, int* padding);

}  // namespace mp3encode
