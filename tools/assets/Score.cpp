/*
 * Reads a score's text into a Score, checking each line as it comes and the score as a whole at
 * the end. An instrument has to be declared before the notes that use it, while tempo and beats
 * may stand anywhere. The result reaches the caller only if every check passes.
 */
#include "Score.h"

#include <cmath>
#include <cstdlib>

#include "WordLines.h"

namespace assets {

// Adds the letter's semitone above C, the accidental and 12 per octave, with octave -1 starting at
// key 0. "Bb3" is 11 - 1 + 48 = 58. The final range check is still needed within the allowed
// octaves: G9 is 127, but G#9 would be 128.
int noteKey(const std::string& name) {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int key = kSteps[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') ++key, ++at;
    else if (name[at] == 'b') --key, ++at;
    if (at >= name.size()) return -1;
    char* end = nullptr;
    const long octave = std::strtol(name.c_str() + at, &end, 10);
    if (*end != '\0' || octave < -1 || octave > 9) return -1;
    key += 12 * (static_cast<int>(octave) + 1);
    return key >= 0 && key <= 127 ? key : -1;
}

bool parseScore(const std::string& text, const std::string& fileName, Score* out, std::string* error) {
    Score score;
    WordLines lines(text, fileName);
    std::vector<std::string> w;
    auto fail = [&](const std::string& what) { return lines.fail(what, error); };
    while (lines.next(&w)) {
        double a = 0, b = 0, c = 0;
        if (w[0] == "tempo" || w[0] == "beats") {
            if (w.size() != 2 || !parseNumber(w[1], &a) || a <= 0 || a > 1000) return fail(w[0] + " needs one positive number");
            (w[0] == "tempo" ? score.tempo : score.beats) = a;
        } else if (w[0] == "instrument") {
            if (w.size() != 5 || !parseNumber(w[2], &a) || !parseNumber(w[3], &b) || !parseNumber(w[4], &c))
                return fail("instrument needs a name, a program, a volume and a pan");
            if (a < 0 || a > 127 || a != std::floor(a)) return fail("program must be a whole number 0-127");
            if (b < 0 || b > 1 || c < -1 || c > 1) return fail("volume must be 0..1 and pan -1..1");
            for (const ScoreInstrument& i : score.instruments)
                if (i.name == w[1]) return fail("instrument " + w[1] + " is named twice");
            // MIDI has 16 channels, and channelOf in the renderer skips the drum channel.
            if (score.instruments.size() >= 15) return fail("at most 15 instruments");
            score.instruments.push_back({w[1], static_cast<int>(a), b, c});
        } else if (w[0] == "note") {
            if (w.size() < 6) return fail("note needs an instrument, a start, a length, a velocity and pitches");
            int instrument = -1;
            for (std::size_t i = 0; i < score.instruments.size(); ++i)
                if (score.instruments[i].name == w[1]) instrument = static_cast<int>(i);
            if (instrument < 0) return fail("unknown instrument " + w[1]);
            if (!parseNumber(w[2], &a) || !parseNumber(w[3], &b) || !parseNumber(w[4], &c) || a < 0 || b <= 0 || c < 1 ||
                c > 127 || c != std::floor(c))
                return fail("note start must be >= 0, length > 0 and velocity a whole number 1-127");
            for (std::size_t p = 5; p < w.size(); ++p) {
                const int key = noteKey(w[p]);
                if (key < 0) return fail("not a pitch: " + w[p]);
                // A chord becomes one ScoreNote per pitch, all sharing start, length and velocity.
                score.notes.push_back({instrument, a, b, static_cast<int>(c), key});
            }
        } else {
            return fail("unknown word " + w[0]);
        }
    }
    // Both start at 0 and their lines accept only positive numbers, so 0 here means the line was
    // absent.
    if (score.tempo <= 0 || score.beats <= 0) return fail("tempo and beats must be given");
    // Checked last because the beats line may follow the notes. A start equal to beats is refused
    // too: that moment is beat 0 of the next repeat.
    for (const ScoreNote& n : score.notes)
        if (n.startBeat >= score.beats) return fail("a note starts after the loop's end");
    *out = std::move(score);
    return true;
}

}  // namespace assets
