#include "sound/Mp3Decoder.h"

#include <mpg123.h>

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
            if (rate != 0 && newRate != rate) return fail("the sample rate changes inside the file");
            rate = newRate;
            // The announced length is only a hint from the file: reserve no more than its bytes could hold
            // (no MPEG frame gives more than about 16 frames of sound per byte).
            const off_t announced = mpg123_length(mh);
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
            return fail("the sound is longer than " + std::to_string(MaxSoundFrames / SampleRate / 60) +
                        " minutes");
    }

    const size_t frames = native.size() / 2;
    if (frames == 0) return fail("it is not MPEG audio (no complete MPEG frame found)");
    // A tag that announces more than arrived, or bytes of a frame header left over, mean the file was cut.
    const off_t announced = mpg123_length(mh);
    if (announced > 0 && static_cast<uint64_t>(announced) > frames)
        return fail("the file is truncated: it holds " + std::to_string(frames) + " of the " +
                    std::to_string(announced) + " samples its header announces");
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
