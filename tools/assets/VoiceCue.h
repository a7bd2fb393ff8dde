#pragma once
// The voice cues ("i love you", "we love"): speech from espeak-ng, shaped with sox (slower, lower, softer,
// with space around it), read back and mixed. Both programs run as child processes with argument vectors; their
// files go to a scratch folder that is removed afterwards. sox runs in its repeatable mode and writes floats, so
// no dither noise makes two builds differ.
//
// How it fails: false with a message naming the program and what it said (missing program, bad output).

#include <string>
#include <vector>

#include "Dsp.h"

namespace assets {

struct VoiceLayer {
    std::string voice;     // espeak-ng voice, e.g. "en-us+f2"
    int pitch = 50;        // espeak-ng pitch 0-99
    int wordsPerMinute = 120;
    double delaySeconds = 0.0;  // where this layer starts in the cue
    double gain = 1.0;
};

bool makeVoiceCue(const std::string& text, const std::vector<VoiceLayer>& layers, const std::string& scratchDir,
                  Audio* out, std::string* error);

// A WAV file (PCM 16-bit or float 32-bit, mono or stereo, 44.1 kHz) as stereo; false with a reason otherwise.
bool readWav(const std::vector<std::uint8_t>& bytes, Audio* out, std::string* error);

}  // namespace assets
