/*
 * Checks how score text becomes notes, instruments and a loop length, and which text is turned
 * down. Pitch names are tested on their own first, then one small score is read field by field,
 * then broken scores are matched against their messages. The last test reads the production's real
 * score files, so an edit to one of them can fail here too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Score.h"

namespace {

using assets::Score;

TEST(Score, NoteNamesAreMidiKeys) {
    // A key is 12 * (octave + 1) plus the semitone above C: A4 is 12 * 5 + 9 = 69 and Bb1 is 12 *
    // 2 + 10 = 34. Ab9 would come to 128, one past the top key, so it gives -1 like a malformed
    // name.
    const struct {
        const char* name;
        int key;
    } cases[] = {{"C4", 60}, {"A4", 69}, {"C#4", 61}, {"Db4", 61}, {"Bb1", 34}, {"C-1", 0}, {"G9", 127},
                 {"Ab9", -1}, {"H4", -1}, {"C", -1}, {"C4x", -1}, {"c4", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(assets::noteKey(c.name), c.key) << c.name;
}

TEST(Score, ReadsInstrumentsAndChords) {
    Score score;
    std::string error;
    ASSERT_TRUE(assets::parseScore("tempo 60  # a minute\nbeats 8\ninstrument pad 89 0.5 -0.5\n"
                                   "note pad 6 4 70 C3 E3 G3\n",
                                   "s", &score, &error))
        << error;
    // 8 beats at 60 a minute last 8 * 60 / 60 = 8 seconds.
    EXPECT_DOUBLE_EQ(score.loopSeconds(), 8.0);
    ASSERT_EQ(score.notes.size(), 3u);  // a chord is a note per pitch
    EXPECT_EQ(score.notes[2].key, 55);
    EXPECT_DOUBLE_EQ(score.notes[0].startBeat, 6.0);
    EXPECT_DOUBLE_EQ(score.notes[0].lengthBeats, 4.0);  // may ring past the loop's end
    EXPECT_EQ(score.instruments[0].program, 89);
}

TEST(Score, MistakesAreNamedWithTheirLine) {
    const char* const head = "tempo 60\nbeats 8\ninstrument pad 89 0.5 0\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {std::string(head) + "note lead 0 1 60 C4\n", "s:4: unknown instrument lead"},
        {std::string(head) + "note pad 0 1 60 X4\n", "s:4: not a pitch: X4"},
        {std::string(head) + "note pad 0 0 60 C4\n", "s:4: note start must be"},
        {std::string(head) + "note pad 0 1 128 C4\n", "s:4: note start must be"},
        {std::string(head) + "note pad 9 1 60 C4\n", "s: a note starts after the loop's end"},
        {std::string(head) + "instrument pad 1 1 0\n", "s:4: instrument pad is named twice"},
        {"instrument pad 128 1 0\n", "s:1: program must be"},
        {"instrument pad 1 2 0\n", "s:1: volume must be"},
        {"tempo -1\n", "s:1: tempo needs one positive number"},
        {"beats 4\n", "s: tempo and beats must be given"},
        {"swing 3\n", "s:1: unknown word swing"},
    };
    for (const auto& c : cases) {
        Score score;
        std::string error;
        EXPECT_FALSE(assets::parseScore(c.text, "s", &score, &error)) << c.text;
        // rfind with position 0 matches only at the start, so each case gives the beginning of a
        // message and its end may be reworded freely.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(Score, TheProductionsScoresReadAndTheBackgroundLoopLasts30To60Seconds) {
    for (const char* name : {"henki.score", "suhina.score"}) {
        std::ifstream in(std::string(TESSARY_ASSETS_DIR) + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        Score score;
        std::string error;
        ASSERT_TRUE(assets::parseScore(text.str(), name, &score, &error)) << error;
        // Only this score has its length bounded; the other one just has to parse.
        if (std::string(name) == "henki.score") {
            EXPECT_GE(score.loopSeconds(), 30.0);
            EXPECT_LE(score.loopSeconds(), 60.0);
        }
    }
}

}  // namespace
