#include "Score.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace assets {

namespace {

bool toNumber(const std::string& word, double* out) {
    char* end = nullptr;
    *out = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(*out);
}

}  // namespace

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
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        // Line 0: a fault of the whole file, found at its end.
        std::string where = fileName;
        if (lineNumber > 0) where.append(":").append(std::to_string(lineNumber));
        *error = where + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        double a = 0, b = 0, c = 0;
        if (w[0] == "tempo" || w[0] == "beats") {
            if (w.size() != 2 || !toNumber(w[1], &a) || a <= 0 || a > 1000) return fail(w[0] + " needs one positive number");
            (w[0] == "tempo" ? score.tempo : score.beats) = a;
        } else if (w[0] == "instrument") {
            if (w.size() != 5 || !toNumber(w[2], &a) || !toNumber(w[3], &b) || !toNumber(w[4], &c))
                return fail("instrument needs a name, a program, a volume and a pan");
            if (a < 0 || a > 127 || a != std::floor(a)) return fail("program must be a whole number 0-127");
            if (b < 0 || b > 1 || c < -1 || c > 1) return fail("volume must be 0..1 and pan -1..1");
            for (const ScoreInstrument& i : score.instruments)
                if (i.name == w[1]) return fail("instrument " + w[1] + " is named twice");
            if (score.instruments.size() >= 15) return fail("at most 15 instruments");
            score.instruments.push_back({w[1], static_cast<int>(a), b, c});
        } else if (w[0] == "note") {
            if (w.size() < 6) return fail("note needs an instrument, a start, a length, a velocity and pitches");
            int instrument = -1;
            for (std::size_t i = 0; i < score.instruments.size(); ++i)
                if (score.instruments[i].name == w[1]) instrument = static_cast<int>(i);
            if (instrument < 0) return fail("unknown instrument " + w[1]);
            if (!toNumber(w[2], &a) || !toNumber(w[3], &b) || !toNumber(w[4], &c) || a < 0 || b <= 0 || c < 1 ||
                c > 127 || c != std::floor(c))
                return fail("note start must be >= 0, length > 0 and velocity a whole number 1-127");
            for (std::size_t p = 5; p < w.size(); ++p) {
                const int key = noteKey(w[p]);
                if (key < 0) return fail("not a pitch: " + w[p]);
                score.notes.push_back({instrument, a, b, static_cast<int>(c), key});
            }
        } else {
            return fail("unknown word " + w[0]);
        }
    }
    if (score.tempo <= 0 || score.beats <= 0) {
        lineNumber = 0;
        return fail("tempo and beats must be given");
    }
    for (const ScoreNote& n : score.notes)
        if (n.startBeat >= score.beats) {
            lineNumber = 0;
            return fail("a note starts after the loop's end");
        }
    *out = std::move(score);
    return true;
}

}  // namespace assets
