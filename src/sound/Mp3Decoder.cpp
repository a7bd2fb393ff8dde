#include "sound/Mp3Decoder.h"

#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "sound/AudioFormat.h"
#include "sound/Resampler.h"

namespace sound {
namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// An MPEG frame header starts with eleven set bits.
bool startsWithFrameSync(const uint8_t* bytes, size_t count) {
    return count >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The length in bytes of the MPEG stream, counted from its first frame, as the LAME/Xing info tag in that frame
// announces it; 0 when there is no such tag or it holds no byte count. The first frame is taken to follow any
// ID3v2 tag at once, as encoders write it. Together with the file's own length it tells a file that was cut
// (fewer bytes than announced) from one whose frames are damaged (all bytes there, yet samples missing).
uint64_t announcedStreamBytes(const uint8_t* data, size_t size, size_t* firstFrame) {
    size_t at = 0;
    if (size >= 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') {
        at = 10 + (size_t{data[6] & 0x7Fu} << 21 | size_t{data[7] & 0x7Fu} << 14 | size_t{data[8] & 0x7Fu} << 7 |
                   size_t{data[9] & 0x7Fu});
        if (data[5] & 0x10) at += 10;  // a footer
    }
    *firstFrame = at;
    if (at > size || size - at < 4 || !startsWithFrameSync(data + at, size - at)) return 0;
    const uint32_t header = bigEndian32(data + at);
    const uint32_t version = header >> 19 & 3, layer = header >> 17 & 3;
    if (version == 1 || layer != 1) return 0;  // a reserved version, or not layer III
    const bool mono = (header >> 6 & 3) == 3;
    const size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    size_t tag = at + 4 + sideInfo + ((header >> 16 & 1) == 0 ? 2 : 0);
    if (size - at < tag - at + 16) return 0;
    const bool named = (std::memcmp(data + tag, "Xing", 4) == 0 || std::memcmp(data + tag, "Info", 4) == 0);
    if (!named) return 0;
    const uint32_t flags = bigEndian32(data + tag + 4);
    tag += 8;
    if (flags & 1) tag += 4;  // the frame count
    if (!(flags & 2) || size - at < tag - at + 4) return 0;
    return bigEndian32(data + tag);
}

// A no-op since libmpg123 1.27, but older libraries need it once before the first handle.
void initialiseLibraryOnce() {
    static const int initialised = mpg123_init();
    (void)initialised;
}

// Makes a feed-mode decoder that gives float stereo at the file's own rate (mono is doubled by the decoder),
// cuts the gapless delay and padding, and prints nothing. The default flags stay as they are; ours are added.
Handle openDecoder(std::string* why) {
    initialiseLibraryOnce();
    int code = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &code));
    if (!handle) {
        *why = std::string("the MPEG decoder could not start (") + mpg123_plain_strerror(code) + ")";
        return nullptr;
    }
    code = mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    if (code == MPG123_OK) code = mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; code == MPG123_OK && i < rateCount; ++i)
        code = mpg123_format(handle.get(), rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (code == MPG123_OK) code = mpg123_open_feed(handle.get());
    if (code != MPG123_OK) {
        *why = std::string("the MPEG decoder refused its settings (") + mpg123_strerror(handle.get()) + ")";
        return nullptr;
    }
    return handle;
}

// "19.5 minutes", from a length in frames at `rate`.
std::string minutesOf(off_t frames, long rate) {
    const double minutes = static_cast<double>(frames) / static_cast<double>(rate) / 60.0;
    char text[48];
    std::snprintf(text, sizeof text, "%.1f minutes", minutes);
    return text;
}

}  // namespace

Result decodeMp3(const uint8_t* data, size_t size, DecodedAudio* out, std::string* error) {
    if (out == nullptr || (data == nullptr && size > 0)) return InvalidArgument;
    *out = DecodedAudio{};
    std::string why;
    auto fail = [&](std::string reason) {
        *out = DecodedAudio{};
        if (error != nullptr) *error = std::move(reason);
        return BadFormat;
    };
    if (size == 0) return fail("the file is empty");

    Handle handle = openDecoder(&why);
    if (!handle) return fail(why);
    mpg123_handle* mh = handle.get();
    if (mpg123_feed(mh, data, size) != MPG123_OK)
        return fail(std::string("the MPEG decoder took no data (") + mpg123_strerror(mh) + ")");

    std::vector<float> native;  // stereo at the file's own rate
    long rate = 0;
    for (;;) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int code = mpg123_decode_frame(mh, &frameNumber, &audio, &bytes);
        if (code == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            int encoding = 0;
            mpg123_getformat(mh, &newRate, &newChannels, &encoding);
            if (encoding != MPG123_ENC_FLOAT_32 || newRate <= 0 || newChannels != 2)
                return fail("the MPEG decoder gave an unexpected output format");
            if (rate != 0 && newRate != rate)
                return fail("the sample rate changes inside the file (a damaged frame header, or files joined)");
            rate = newRate;
            // A tag that announces a sound longer than we accept is refused before anything is decoded; without
            // a tag the length shows only while decoding, and the check below stops it at the limit.
            const off_t announced = mpg123_length(mh);
            if (announced > 0 && static_cast<double>(announced) / static_cast<double>(rate) >
                                     static_cast<double>(MaxSoundFrames) / SampleRate)
                return fail("the sound is longer than " + std::to_string(MaxSoundMinutes) +
                            " minutes: its header announces " + minutesOf(announced, rate));
            // The announced length is only a hint from the file: reserve no more than its bytes could hold
            // (no MPEG frame gives more than about 16 frames of sound per byte).
            if (native.empty() && announced > 0 && static_cast<uint64_t>(announced) <= uint64_t{size} * 16)
                native.reserve(static_cast<size_t>(announced) * 2);
            continue;
        }
        if (code == MPG123_NEED_MORE || code == MPG123_DONE) break;
        if (code != MPG123_OK) {
            if (native.empty())
                return fail(std::string("no MPEG audio found (") + mpg123_strerror(mh) + ")");
            return fail("the MPEG data is damaged after " + std::to_string(native.size() / 2) + " frames (" +
                        mpg123_strerror(mh) + ")");
        }
        if (rate == 0) continue;  // no format yet: nothing to keep
        const auto* samples = reinterpret_cast<const float*>(audio);
        native.insert(native.end(), samples, samples + bytes / sizeof(float));
        if (static_cast<int64_t>(resampledLength(native.size() / 2, static_cast<int>(rate), SampleRate)) >
            MaxSoundFrames)
            return fail("the sound is longer than " + std::to_string(MaxSoundMinutes) + " minutes");
    }

    const size_t frames = native.size() / 2;
    if (frames == 0) return fail("it is not MPEG audio (no complete MPEG frame found)");
    // Fewer samples than the tag announces: the file was cut if it also holds fewer bytes than announced, else
    // frames inside it were damaged (the decoder skips a frame whose header it cannot read).
    const off_t announced = mpg123_length(mh);
    if (announced > 0 && static_cast<uint64_t>(announced) > frames) {
        const std::string samples =
            std::to_string(frames) + " of the " + std::to_string(announced) + " samples its header announces";
        size_t firstFrame = 0;
        const uint64_t streamBytes = announcedStreamBytes(data, size, &firstFrame);
        if (streamBytes == 0)
            return fail("the file is truncated or damaged: it holds " + samples);
        if (size - firstFrame < streamBytes)
            return fail("the file is truncated: it holds " + std::to_string(size - firstFrame) + " of the " +
                        std::to_string(streamBytes) + " bytes and " + samples);
        return fail("the MPEG data is damaged: all its bytes are there, but only " + samples +
                    " can be decoded");
    }
    // Bytes of a frame header left over at the end mean the file was cut.
    long leftover = 0;
    double leftoverAsDouble = 0.0;
    if (mpg123_getstate(mh, MPG123_BUFFERFILL, &leftover, &leftoverAsDouble) == MPG123_OK && leftover > 0 &&
        static_cast<size_t>(leftover) <= size &&
        startsWithFrameSync(data + size - static_cast<size_t>(leftover), static_cast<size_t>(leftover)))
        return fail("the file is truncated: it ends inside an MPEG frame (" + std::to_string(leftover) +
                    " bytes of it)");

    out->sourceRate = static_cast<int>(rate);
    out->samples = rate == SampleRate ? std::move(native) : resampleStereo(native, static_cast<int>(rate), SampleRate);
    return Ok;
}

}  // namespace sound
