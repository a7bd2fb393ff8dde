/*
 * Turns a line of text into one stereo mix by running espeak-ng and then sox for each layer, and
 * decodes the WAV bytes that come back. Each shaped file is read whole, passed through readWav and
 * added to a mix that grows as later or longer layers arrive. The caller's Audio is assigned only
 * after the last step has succeeded, so a false return leaves it as it was and sets the error
 * text.
 */
#include "VoiceCue.h"

#include <cstring>
#include <filesystem>

#include "ChildProcess.h"
#include "toolkit/WholeFile.h"

namespace assets {

namespace {

// Built byte by byte, lowest first, so neither the alignment of p nor the byte order of the host
// matters. The top byte is widened to unsigned before its shift, since an int would run into the
// sign bit from 0x80 up.
std::uint32_t word32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }
std::uint16_t word16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool readWav(const std::vector<std::uint8_t>& bytes, Audio* out, std::string* error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *error = "not a WAV file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t at = 12;
    // Each chunk is a 4-byte tag, a 4-byte size and a body; the loop goes on only while a whole
    // 8-byte header is left.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = word32(bytes.data() + at + 4);
        const std::uint8_t* body = bytes.data() + at + 8;
        // A chunk can claim more bytes than the buffer holds; the cut makes a truncated data chunk
        // yield the frames that are present.
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && available >= 16) {
            format = word16(body);
            channels = word16(body + 2);
            rate = word32(body + 4);
            bits = word16(body + 14);
            if (format == 0xFFFE && available >= 26) format = word16(body + 24);  // extensible: the sub-format
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The fmt chunk has to come before the data: if it has not, format and bits are still
            // 0 and the file is refused here.
            const bool float32 = format == 3 && bits == 32, pcm16 = format == 1 && bits == 16;
            if (!(float32 || pcm16) || (channels != 1 && channels != 2) || rate != kSampleRate) {
                *error = "WAV data is not 16-bit or float at 44.1 kHz, mono or stereo";
                return false;
            }
            // The check above leaves 2 to 8 bytes per frame, so the division is never by zero; a
            // partial frame at the end is dropped.
            const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
            Audio audio(available / frameBytes);
            for (std::size_t i = 0; i < audio.frames(); ++i)
                for (int c = 0; c < 2; ++c) {
                    // With one channel c % channels is 0 for both sides, which copies mono to left
                    // and right.
                    const std::uint8_t* s = body + i * frameBytes + static_cast<std::size_t>(c % channels) * (bits / 8);
                    float v = 0.0f;
                    if (float32) {
                        const std::uint32_t w = word32(s);
                        std::memcpy(&v, &w, 4);
                    } else {
                        // Maps -32768 to exactly -1.0 and 32767 to just under 1.0.
                        v = static_cast<std::int16_t>(word16(s)) / 32768.0f;
                    }
                    audio.samples[i * 2 + c] = v;
                }
            *out = std::move(audio);
            return true;
        }
        // Chunk bodies are padded to an even length that the size does not count: a size of 5
        // moves on by 14 bytes.
        at += 8 + size + (size & 1);
    }
    *error = "WAV file without audio data";
    return false;
}

bool makeVoiceCue(const std::string& text, const std::vector<VoiceLayer>& layers, const std::string& scratchDir,
                  Audio* out, std::string* error) {
    std::filesystem::create_directories(scratchDir);
    // The scratch folder goes whichever way this returns.
    struct Remover {
        const std::string& dir;
        // Takes the whole folder, including whatever was in it before the call, so scratchDir must
        // be one the caller can lose. The error_code overload keeps a failed removal from throwing
        // out of the destructor.
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } remover{scratchDir};
    Audio mix;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const VoiceLayer& layer = layers[i];
        const std::string spoken = scratchDir + "/voice" + std::to_string(i) + ".wav";
        const std::string shaped = scratchDir + "/shaped" + std::to_string(i) + ".wav";
        ChildResult run = runChild({"espeak-ng", "-v", layer.voice, "-p", std::to_string(layer.pitch), "-s",
                                    std::to_string(layer.wordsPerMinute), "-w", spoken, text});
        // Slower and a little lower, the hard edges of the speech synthesiser taken off, then a soft room.
        if (run.ok)
            run = runChild({"sox", "-R", "-V1", spoken, "-e", "floating-point", "-b", "32", "-r", "44100", "-c", "2",
                            shaped, "tempo", "-s", "0.8", "pitch", "-150", "lowpass", "3800", "highpass", "110",
                            "chorus", "0.7", "0.8", "45", "0.35", "0.3", "2", "-s", "reverb", "55", "50", "85",
                            "100", "25", "pad", "0.05", "1.2"});
        // Holds the espeak-ng result if that failed, as sox is then not started, and the sox
        // result otherwise.
        if (!run.ok) {
            *error = run.message;
            return false;
        }
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (!toolkit::readWholeFile(shaped, &bytes, &why)) {
            *error = "sox output " + why;
            return false;
        }
        Audio voice;
        if (!readWav(bytes, &voice, &why)) {
            *error = "sox output " + shaped + ": " + why;
            return false;
        }
        const std::size_t offset = secondsToFrames(layer.delaySeconds);
        // Two samples per frame: a mix of 100 frames and a voice of 80 at offset 50 grow it to 130
        // frames, 260 samples, the new ones silent.
        if (mix.frames() < offset + voice.frames()) mix.samples.resize((offset + voice.frames()) * 2, 0.0f);
        for (std::size_t f = 0; f < voice.samples.size(); ++f)
            mix.samples[offset * 2 + f] += static_cast<float>(voice.samples[f] * layer.gain);
    }
    *out = std::move(mix);
    return true;
}

}  // namespace assets
