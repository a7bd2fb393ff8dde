#pragma once
// A score of our own: a small text file that the builder renders to a loop with a General MIDI synthesiser.
//
//   # comment (to the end of the line)
//   tempo 64                           beats per minute
//   beats 48                           the loop's length in beats
//   instrument pad 89 0.8 -0.2         a name, its General MIDI program (0-127), volume 0..1, pan -1..1
//   note pad 0 8 60 F3 A3 C4 E4        instrument, start beat, length in beats, velocity 1-127, pitches
//
// Pitches are note names with an octave (C4 is middle C, MIDI 60), sharps with '#', flats with 'b'. Notes may
// run past the loop's end: they ring on into its start, as they will when the loop repeats.
//
// How it fails: `parseScore` returns false with one message naming the file, the line and what is wrong.

#include <string>
#include <vector>

namespace assets {

struct ScoreInstrument {
    std::string name;
    int program = 0;
    double volume = 1.0;
    double pan = 0.0;
};

struct ScoreNote {
    int instrument = 0;  // index into instruments
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    int velocity = 0;
    int key = 0;         // MIDI key
};

struct Score {
    double tempo = 0.0;
    double beats = 0.0;
    std::vector<ScoreInstrument> instruments;
    std::vector<ScoreNote> notes;
    double loopSeconds() const { return beats * 60.0 / tempo; }
};

bool parseScore(const std::string& text, const std::string& fileName, Score* out, std::string* error);
// "C4" -> 60; -1 when not a note name.
int noteKey(const std::string& name);

}  // namespace assets
