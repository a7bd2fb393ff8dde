/*
 * Parses production descriptions from text and checks the shots, fades and kept boxes they turn
 * into, and the message each mistake gives. Most tests write a short plan and pass it through
 * parse, which supplies a fixed file name. The last reads the real production.txt and holds it
 * against the scene settings of the player, so the two must change together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "ProductionPlan.h"
#include "demo/SceneSettings.h"

namespace {

using assets::ProductionPlan;

const char* const kPhotos = "photo a lxqt/wallpapers/a.jpg\nphoto b backgrounds/mate/b.jpg\n";

// The name plan.txt only serves to begin the error messages; no such file is opened.
bool parse(const std::string& text, ProductionPlan* plan, std::string* error) {
    return assets::parsePlan(text, "plan.txt", plan, error);
}

TEST(ProductionPlan, MovesGoAtAnEvenPaceAndFadesBlendInEqualSteps) {
    ProductionPlan plan;
    std::string error;
    ASSERT_TRUE(parse(std::string(kPhotos) +
                          "sequence s%02i 8\n"
                          "move 1-4 a 0.2 0.5 1 -> 0.8 0.5 4\n"
                          "fade 5-7 a 0.8 0.5 4 -> b 0.5 0.5 1\n"
                          "still 8 b 0.1 0.9 2\n",
                      &plan, &error))
        << error;
    ASSERT_EQ(plan.sequences.size(), 1u);
    const auto& shots = plan.sequences[0].shots;
    // Shots are stored from 0 while pictures count from 1, so shots[4] is picture 5, the first of
    // the fade.
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_DOUBLE_EQ(shots[0].viewA.x, 0.2);  // the glide starts and ends exactly on its views
    EXPECT_DOUBLE_EQ(shots[0].viewA.zoom, 1.0);
    EXPECT_DOUBLE_EQ(shots[3].viewA.x, 0.8);
    EXPECT_DOUBLE_EQ(shots[3].viewA.zoom, 4.0);
    // Four pictures make three steps: x goes from 0.2 to 0.8 by 0.2 each, so picture 2 is at 0.4.
    // Zoom multiplies by the cube root of 4 each step instead, about 1.59, then 2.52, then 4.
    EXPECT_DOUBLE_EQ(shots[1].viewA.x, 0.4);
    EXPECT_DOUBLE_EQ(shots[2].viewA.zoom, std::pow(4.0, 2.0 / 3.0));  // the zoom by equal ratios
    // -1 stands for no second photo, as a move shows one photo throughout.
    EXPECT_EQ(shots[1].photoB, -1);
    // A fade of n pictures blends by k / (n + 1): for the three here, 1/4, 2/4 and 3/4.
    const double blends[] = {0.25, 0.5, 0.75};  // neither end of a fade is all one photo
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shots[4 + i].photoA, 0);
        EXPECT_EQ(shots[4 + i].photoB, 1);
        EXPECT_DOUBLE_EQ(shots[4 + i].blend, blends[i]);
    }
    EXPECT_EQ(shots[7].photoA, 1);
    EXPECT_DOUBLE_EQ(shots[7].viewA.y, 0.9);
    // pictureName takes the picture's number, not its index in shots, and %02i pads it to two
    // digits.
    EXPECT_EQ(plan.sequences[0].pictureName(7), "s07");
    // The plan gives paths relative to /usr/share/, and the parser puts that in front.
    EXPECT_EQ(plan.photos[1].path, "/usr/share/backgrounds/mate/b.jpg");
}

TEST(ProductionPlan, KeptBoxesBelongToTheirSequenceAndPictures) {
    ProductionPlan plan;
    std::string error;
    ASSERT_TRUE(parse(std::string(kPhotos) +
                          "sequence s%i 4\n"
                          "keep 2-3 0.5 0.6 0.9 0.8\n"
                          "move 1-4 a 0.2 0.5 1 -> 0.8 0.5 4\n"
                          "sequence t%i 1\n"
                          "still 1 b 0.5 0.5 1\n",
                      &plan, &error))
        << error;
    // The keep line comes before the move it covers, and the box is held by the sequence with its
    // own picture range, so t, begun later, has none.
    ASSERT_EQ(plan.sequences[0].keepOut.size(), 1u);
    const assets::KeepOut& box = plan.sequences[0].keepOut[0];
    EXPECT_EQ(box.first, 2);
    EXPECT_EQ(box.last, 3);
    EXPECT_DOUBLE_EQ(box.left, 0.5);
    EXPECT_DOUBLE_EQ(box.top, 0.6);
    EXPECT_DOUBLE_EQ(box.right, 0.9);
    EXPECT_DOUBLE_EQ(box.bottom, 0.8);
    EXPECT_TRUE(plan.sequences[1].keepOut.empty());
}

TEST(ProductionPlan, MistakesAreNamedWithTheirLine) {
    // Each row holds one plan and the start of its message. A wrong line is named by number, but a
    // picture never given belongs to no line and so carries the file name alone.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"sequence s%i 2\nstill 1 a 0.5 0.5 1\n", "plan.txt:2: unknown photo a"},
        {"photo a /usr/share/x.jpg\n", "plan.txt:1: a photo's path is relative"},
        {"photo a lxqt/../../etc/passwd\n", "plan.txt:1: a photo's path is relative"},
        {"photo a x.jpg\nphoto a y.jpg\n", "plan.txt:2: photo a is named twice"},
        {"sequence s%i%i 2\n", "plan.txt:1: sequence needs a name format with one %i"},
        {"sequence ../s%i 2\n", "plan.txt:1: sequence needs a name format"},
        {"sequence s%s 2\n", "plan.txt:1: sequence needs a name format"},
        {std::string(kPhotos) + "sequence s%i 2\nstill 1 a 0.5 0.5 1\n", "plan.txt: picture 2 of s%i is not given"},
        {std::string(kPhotos) + "sequence s%i 2\nstill 1-2 a 0.5 0.5 1\n", "plan.txt:4: a still is one picture"},
        {std::string(kPhotos) + "sequence s%i 2\nmove 1-2 a 0.5 0.5 1 -> 0.5 0.5 1\nstill 2 a 0.5 0.5 1\n",
         "plan.txt:5: picture 2 is given twice"},
        {std::string(kPhotos) + "sequence s%i 2\nmove 1-3 a 0.5 0.5 1 -> 0.5 0.5 1\n", "plan.txt:4: pictures must"},
        {std::string(kPhotos) + "sequence s%i 2\nmove 1-2 a 1.5 0.5 1 -> 0.5 0.5 1\n", "plan.txt:4: a view is"},
        {std::string(kPhotos) + "sequence s%i 2\nmove 1-2 a 0.5 0.5 0.5 -> 0.5 0.5 1\n", "plan.txt:4: a view is"},
        {std::string(kPhotos) + "sequence s%i 2\nfade 1-2 a 0.5 0.5 1 -> 0.5 0.5 1\n", "plan.txt:4: fade A-B"},
        {"still 1 a 0.5 0.5 1\n", "plan.txt:1: still before any sequence"},
        {"zoom 3\n", "plan.txt:1: unknown word zoom"},
        {"keep 1 0 0 1 1\n", "plan.txt:1: keep before any sequence"},
        {std::string(kPhotos) + "sequence s%i 2\nkeep 1-3 0 0 1 1\n", "plan.txt:4: keep A-B X0 Y0 X1 Y1"},
        {std::string(kPhotos) + "sequence s%i 2\nkeep 1-2 0 0 1\n", "plan.txt:4: keep A-B X0 Y0 X1 Y1"},
        {std::string(kPhotos) + "sequence s%i 2\nkeep 1-2 0.6 0 0.4 1\n", "plan.txt:4: a box is"},
        {std::string(kPhotos) + "sequence s%i 2\nkeep 1-2 0 0 1 1.5\n", "plan.txt:4: a box is"},
    };
    for (const auto& c : cases) {
        ProductionPlan plan;
        std::string error;
        EXPECT_FALSE(parse(c.text, &plan, &error)) << c.text;
        // rfind from position 0 can match only at the very start, so the message may go on after
        // the expected words but must begin with them.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(ProductionPlan, TheProductionNamesEveryPictureThePlayerLoads) {
    // A file that cannot be opened reads as empty text, which cannot pass the check for three
    // sequences below.
    std::ifstream in(std::string(TESSARY_ASSETS_DIR) + "/production.txt");
    std::stringstream text;
    text << in.rdbuf();
    ProductionPlan plan;
    std::string error;
    ASSERT_TRUE(assets::parsePlan(text.str(), "production.txt", &plan, &error)) << error;
    // In the order the sequences stand in production.txt, since they are compared by index.
    const demo::SceneKind kinds[] = {demo::SceneKind::OpeningSequence, demo::SceneKind::SecondSequence,
                                     demo::SceneKind::ClosingSequence};
    // Stops the test on a wrong count, which keeps the indexing in the loop within range.
    ASSERT_EQ(plan.sequences.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const demo::SceneSettings settings = demo::sceneSettingsFor(kinds[i]);
        EXPECT_EQ(plan.sequences[i].format, settings.nameFormat.data());
        // Pictures count from 1, so the last frame's number is also how many shots the sequence
        // must have.
        EXPECT_EQ(plan.sequences[i].shots.size(), settings.lastFrame);
    }
}

}  // namespace
