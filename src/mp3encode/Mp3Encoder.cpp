/*
 * Encodes float PCM to MP3 in memory through LAME, and patches the info tag for loops. encodeMp3
 * configures an encoder, feeds it in steps, flushes it and then overwrites the first frame with
 * the finished tag. encodeLoopMp3 wraps that: it surrounds the period with its own tail and head,
 * encodes the result, then adds those extra frames to the tag's delay and padding and renews the
 * tag's checksum. Reading and patching both find their fields through lameExtensionOffset, so they
 * agree on the layout.
 */
#include "mp3encode/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace mp3encode {

namespace {

// Closes the encoder on every way out, including the exceptions thrown after lame_init.
struct LameDeleter {
    void operator()(lame_global_flags* lame) const { lame_close(lame); }
};
using Lame = std::unique_ptr<lame_global_flags, LameDeleter>;

// The setters must all come before lame_init_params, which checks the settings together and fixes
// them for the encode.
Lame makeEncoder(const EncodeOptions& options) {
    if (options.channels != 1 && options.channels != 2) throw std::runtime_error("mp3 encoder: 1 or 2 channels");
    Lame lame(lame_init());
    if (!lame) throw std::runtime_error("mp3 encoder: lame_init failed");
    lame_global_flags* l = lame.get();
    lame_set_num_channels(l, options.channels);
    lame_set_in_samplerate(l, options.sampleRate);
    // Equal input and output rates keep LAME from choosing a lower output rate and resampling,
    // which would change the frame counts.
    lame_set_out_samplerate(l, options.sampleRate);
    lame_set_mode(l, options.channels == 1 ? MONO : JOINT_STEREO);
    if (options.vbr) {
        lame_set_VBR(l, vbr_default);
        lame_set_VBR_quality(l, options.vbrQuality);
    } else {
        lame_set_VBR(l, vbr_off);
        lame_set_brate(l, options.bitrate);
    }
    lame_set_bWriteVbrTag(l, options.infoTag ? 1 : 0);
    lame_set_quality(l, 5);
    if (lame_init_params(l) < 0) throw std::runtime_error("mp3 encoder: LAME refused the settings");
    return lame;
}

// Where the LAME extension of the info tag starts in the first frame, or 0 when there is none.
std::size_t lameExtensionOffset(const std::vector<std::uint8_t>& mp3) {
    // A frame header starts with eleven set bits; anything else, such as a leading ID3 tag, counts
    // as having no info tag.
    if (mp3.size() < 4 || mp3[0] != 0xFF || (mp3[1] & 0xE0) != 0xE0) return 0;
    const bool mpeg1 = ((mp3[1] >> 3) & 3) == 3;
    const bool mono = ((mp3[3] >> 6) & 3) == 3;
    // The tag follows the 4-byte header and the side information, whose length depends on version
    // and channels: MPEG-1 stereo gives 4 + 32 = 36, MPEG-1 mono 4 + 17 = 21.
    const std::size_t xing = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (mp3.size() < xing + 8) return 0;
    const std::string id(mp3.begin() + static_cast<long>(xing), mp3.begin() + static_cast<long>(xing) + 4);
    if (id != "Info" && id != "Xing") return 0;
    const std::uint32_t flags = (std::uint32_t{mp3[xing + 4]} << 24) | (std::uint32_t{mp3[xing + 5]} << 16) |
                                (std::uint32_t{mp3[xing + 6]} << 8) | mp3[xing + 7];
    // Each flag bit announces an optional field, so the extension moves with them. With all four
    // set in an MPEG-1 stereo frame it starts at 36 + 8 + 4 + 4 + 100 + 4 = 156.
    std::size_t at = xing + 8;
    if (flags & 1) at += 4;    // frame count
    if (flags & 2) at += 4;    // byte count
    if (flags & 4) at += 100;  // seek table
    if (flags & 8) at += 4;    // quality
    // The 36 bytes reach to the end of the two-byte checksum at offset 34, so callers may read and
    // write the fields at a nonzero offset without checking the length again.
    if (mp3.size() < at + 36 || mp3[at] != 'L' || mp3[at + 1] != 'A' || mp3[at + 2] != 'M' || mp3[at + 3] != 'E')
        return 0;
    return at;
}

// CRC-16 (polynomial 0x8005, reflected, initial 0), as the info tag's own checksum is computed.
std::uint16_t tagCrc(const std::uint8_t* data, std::size_t size) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

// Delay and padding fields sit 21 bytes into the extension; the tag checksum covers the frame up to byte 34.
constexpr std::size_t kDelayField = 21;
constexpr std::size_t kTagCrcField = 34;
constexpr int kMaxGaplessField = 4095;  // 12 bits each

}  // namespace

std::vector<std::uint8_t> encodeMp3(const std::vector<float>& pcm, const EncodeOptions& options) {
    // Comes first because it refuses channel counts other than 1 and 2, which the division and
    // indexing below depend on.
    Lame lame = makeEncoder(options);
    const std::size_t channels = static_cast<std::size_t>(options.channels);
    // Rounds down, so an incomplete last stereo frame is dropped.
    const std::size_t frames = pcm.size() / channels;
    std::vector<float> left(frames), right(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = pcm[i * channels];
        right[i] = channels == 2 ? pcm[i * 2 + 1] : left[i];
    }
    constexpr std::size_t kStep = 8192;  // LAME takes an int count; feeding in steps keeps the buffer small
    std::vector<std::uint8_t> out;
    // LAME's stated worst case is 1.25 times the samples plus 7200 bytes, here 17440; the further
    // 16384 bytes leave room beyond it.
    std::vector<std::uint8_t> chunk(kStep + kStep / 4 + 7200 + 16384);
    for (std::size_t at = 0; at < frames; at += kStep) {
        const int n = static_cast<int>(std::min(kStep, frames - at));
        const int written = lame_encode_buffer_ieee_float(lame.get(), left.data() + at, right.data() + at, n,
                                                          chunk.data(), static_cast<int>(chunk.size()));
        if (written < 0) throw std::runtime_error("mp3 encoder: encoding failed");
        out.insert(out.end(), chunk.begin(), chunk.begin() + written);
    }
    // The encoder still holds buffered samples; without the flush the end of the sound would be
    // missing.
    const int flushed = lame_encode_flush(lame.get(), chunk.data(), static_cast<int>(chunk.size()));
    if (flushed < 0) throw std::runtime_error("mp3 encoder: flushing failed");
    out.insert(out.end(), chunk.begin(), chunk.begin() + flushed);
    if (options.infoTag) {
        // LAME left an empty frame at the start; the finished tag goes in its place.
        std::uint8_t tag[4096];
        // Asked for only after the flush, when the frame count and end padding are known. LAME
        // returns the size it needs when the buffer is too small, hence the check against sizeof
        // tag.
        const std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
        if (tagSize == 0 || tagSize > sizeof tag || tagSize > out.size())
            throw std::runtime_error("mp3 encoder: no info tag");
        std::copy(tag, tag + tagSize, out.begin());
    }
    return out;
}

std::vector<std::uint8_t> encodeLoopMp3(const std::vector<float>& pcm, const EncodeOptions& options) {
    const std::size_t channels = static_cast<std::size_t>(options.channels);
    const std::size_t frames = pcm.size() / channels;
    // Below 2 * 1152 = 2304 frames the loop is refused.
    if (frames < 2 * kLoopRollFrames) throw std::runtime_error("mp3 encoder: loop shorter than its rolls");
    const std::size_t roll = kLoopRollFrames * channels;
    std::vector<float> rolled;
    rolled.reserve(pcm.size() + 2 * roll);
    // Tail, whole period, head: the encoder then meets the same neighbours at both ends as in a
    // repeating loop. A period of 10000 frames becomes 12304.
    rolled.insert(rolled.end(), pcm.end() - static_cast<long>(roll), pcm.end());
    rolled.insert(rolled.end(), pcm.begin(), pcm.end());
    rolled.insert(rolled.end(), pcm.begin(), pcm.begin() + static_cast<long>(roll));
    EncodeOptions tagged = options;
    // Forced on whatever the caller chose, since the rolls can only be dropped again through the
    // tag.
    tagged.infoTag = true;
    std::vector<std::uint8_t> mp3 = encodeMp3(rolled, tagged);

    int delay = 0, padding = 0;
    if (!readGaplessInfo(mp3, &delay, &padding)) throw std::runtime_error("mp3 encoder: no LAME info tag");
    // A decoder skips the delay at the start and the padding at the end, so each grows by one
    // roll. An encoder delay of 576 becomes 1728; anything above 4095 - 1152 = 2943 no longer
    // fits.
    delay += static_cast<int>(kLoopRollFrames);
    padding += static_cast<int>(kLoopRollFrames);
    if (delay > kMaxGaplessField || padding > kMaxGaplessField)
        throw std::runtime_error("mp3 encoder: the loop's rolls do not fit the info tag");
    const std::size_t at = lameExtensionOffset(mp3) + kDelayField;
    // Two 12-bit values share three bytes, high bits first: delay 1728 (0x6C0) and padding 2000
    // (0x7D0) are stored as 6C 07 D0.
    mp3[at] = static_cast<std::uint8_t>(delay >> 4);
    mp3[at + 1] = static_cast<std::uint8_t>(((delay & 0xF) << 4) | (padding >> 8));
    mp3[at + 2] = static_cast<std::uint8_t>(padding & 0xFF);
    const std::size_t crcAt = lameExtensionOffset(mp3) + kTagCrcField;
    // Must follow the patch above, because the checksum covers the delay and padding bytes as well
    // as everything before them. It is stored high byte first.
    const std::uint16_t crc = tagCrc(mp3.data(), crcAt);
    mp3[crcAt] = static_cast<std::uint8_t>(crc >> 8);
    mp3[crcAt + 1] = static_cast<std::uint8_t>(crc & 0xFF);
    return mp3;
}

const char* encoderVersion() { return get_lame_version(); }

// The outputs are left untouched when there is no tag. encodeLoopMp3 uses this to get LAME's own
// values before widening them.
bool readGaplessInfo(const std::vector<std::uint8_t>& mp3, int* delay, int* padding) {
    const std::size_t at = lameExtensionOffset(mp3);
    if (at == 0) return false;
    const std::uint8_t* f = mp3.data() + at + kDelayField;
    *delay = (f[0] << 4) | (f[1] >> 4);
    *padding = ((f[1] & 0xF) << 8) | f[2];
    return true;
}

}  // namespace mp3encode
