// How a canvas shows over the paper, and its inverse.

#include <gtest/gtest.h>

#include <cmath>

#include "paint/ScreenModel.h"

namespace {

using paint::ScreenModel;

TEST(ScreenModel, CanvasLevelsShowAsSquarePlusPaper) {
    struct Case {
        float canvas, paper, screen;
    };
    const Case cases[] = {
        {0.0f, 200.0f, 200.0f},                   // no paint: the paper
        {255.0f, 200.0f, 255.0f},                 // white paint: white
        {127.5f, 200.0f, 63.75f + 100.0f},        // half: a quarter of white plus half the paper
        {100.0f, 200.0f, 100.0f * 100.0f / 255.0f + 200.0f * 155.0f / 255.0f},  // the darkest over 200 lies here
    };
    for (const Case& c : cases) EXPECT_NEAR(ScreenModel::screenLevel(c.canvas, c.paper), c.screen, 1e-3) << c.canvas;
}

TEST(ScreenModel, InverseGivesBackEveryScreenThePaperCanShow) {
    for (const float paper : {0.0f, 60.0f, 180.0f, 230.0f, 255.0f})
        for (float screen = 0.0f; screen <= 255.0f; screen += 5.0f) {
            const float darkest = paper - paper * paper / 1020.0f;
            const float canvas = ScreenModel::canvasLevel(screen, paper);
            EXPECT_GE(canvas, paper / 2.0f - 1e-3f);  // on the branch where more paint shows lighter
            EXPECT_LE(canvas, 255.0f);
            const float shown = ScreenModel::screenLevel(canvas, paper);
            if (screen >= darkest) {
                EXPECT_NEAR(shown, screen, 0.05f) << paper << " " << screen;
            } else {
                EXPECT_NEAR(shown, darkest, 0.05f) << paper << " " << screen;  // as dark as it gets
            }
        }
}

TEST(ScreenModel, WholeImagesUseThePaperOnTheCanvasGrid) {
    // A paper half dark, half light (left, right), as the texture holds it at any size.
    paint::Image paper(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) paper.at(x, y)[0] = paper.at(x, y)[1] = paper.at(x, y)[2] = 255.0f;
    const ScreenModel model(paper);
    ASSERT_EQ(model.paper().width, paint::kCanvasWidth);
    paint::Image photo(paint::kCanvasWidth, paint::kCanvasHeight, 150.0f);
    const paint::Image canvas = model.canvasFor(photo);
    EXPECT_NEAR(canvas.at(10, 10)[0], 255.0f * std::sqrt(150.0f / 255.0f), 0.05f);  // over black: P^2 = S
    EXPECT_NEAR(canvas.at(500, 10)[0], 127.5f, 0.05f);  // over white nothing shows darker than 191.25
    const paint::Image screen = model.screenOf(canvas);
    EXPECT_NEAR(screen.at(10, 10)[0], 150.0f, 0.05f);
    EXPECT_NEAR(screen.at(500, 10)[0], 191.25f, 0.05f);
    // An empty paper counts as white.
    EXPECT_FLOAT_EQ(ScreenModel(paint::Image()).paper().at(3, 3)[1], 255.0f);
}

}  // namespace
