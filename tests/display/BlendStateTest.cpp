/*
 * Checks a cache of blend, texture stage and texture settings by the calls it makes on a recording
 * device. Building the state, apply() and reset() send the full set of nine calls, while the
 * setters send just the values that differ from the stored ones. A table case brings a new state
 * to its starting point, wipes the recorded calls, runs the step under test and compares what was
 * recorded since, order included. Two plain tests also read the stored values back through the
 * getters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/BlendState.h"
#include "gfx/RecordingDevice.h"
#include "support/RecordingDisplay.h"
#include "support/CaseNames.h"

namespace {

using display::BlendState;
using Calls = std::vector<std::string>;
namespace blend = gfx::blend;
namespace op = gfx::textureOp;
namespace arg = gfx::textureArg;

// Render states come first, then stage 0, then stage 1. There is no setTexture call in the list,
// so building the state binds no texture on the device.
const Calls kApplyAll = {
    "setRenderState(27, 0)",         "setRenderState(19, 3)",         "setRenderState(20, 4)",
    "setTextureStageState(0, 1, 4)", "setTextureStageState(0, 2, 2)", "setTextureStageState(0, 3, 1)",
    "setTextureStageState(1, 1, 4)", "setTextureStageState(1, 2, 2)", "setTextureStageState(1, 3, 1)"};

TEST(BlendStateBuild, StoresTheDefaultsAndSendsThemAllInOrder) {
    testing_support::RecordingDisplay display;
    BlendState state(display.device());
    EXPECT_EQ(display.device().callStrings(), kApplyAll);
    EXPECT_EQ(state.alphaBlendEnable(), gfx::value::False);
    EXPECT_EQ(state.texture(), gfx::TextureId::None);
    EXPECT_EQ(display.reporter().count(), 0u);
}

// One row of the table. The strings in `expected` must match the recorded calls in full, so an
// empty list claims that `action` makes no call at all.
struct CacheCase {
    const char* name;
    std::function<void(BlendState&)> before;  // not recorded
    std::function<void(BlendState&)> action;  // recorded
    Calls expected;
};

// GoogleTest finds this function through the argument's namespace and prints the case name in
// failure messages; without it the struct would be shown as raw bytes.
void PrintTo(const CacheCase& c, std::ostream* out) { *out << c.name; }

// Stands in for "no preparation". The test calls `before` unconditionally, and an empty
// std::function would throw there.
void noop(BlendState&) {}

class BlendStateCache : public ::testing::TestWithParam<CacheCase> {};

TEST_P(BlendStateCache, SendsOnlyWhatDiffers) {
    testing_support::RecordingDisplay display;
    BlendState state(display.device());
    GetParam().before(state);
    // The constructor has already sent the nine defaults and `before` may have added more. This
    // drops the record but not what the state has stored, which is what `action` is compared
    // against.
    display.device().clearCalls();
    GetParam().action(state);
    EXPECT_EQ(display.device().callStrings(), GetParam().expected);
}

const gfx::TextureId kTex7{7};
const gfx::TextureId kTex8{8};

// Values are compared one by one. From the defaults 0, 3, 4, setBlend with True, SrcColor,
// InvSrcColor changes the enable alone and sends one call; SrcAlpha and InvSrcAlpha make it 1, 5,
// 6 and send three. Stage 0 goes from 4, 2, 1 to 12, 2, 2 with BlendDiffuseAlpha, Texture,
// Texture, so its middle entry is skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, BlendStateCache,
    ::testing::Values(
        CacheCase{"ApplySendsAllEvenUnchanged", noop, [](BlendState& s) { s.apply(); }, kApplyAll},
        CacheCase{"ResetSendsAllEvenUnchanged", noop, [](BlendState& s) { s.reset(); }, kApplyAll},
        CacheCase{"BlendEqualToDefaultsSendsNothing",
                  noop,
                  [](BlendState& s) { s.setBlend(gfx::value::False, blend::SrcColor, blend::InvSrcColor); },
                  {}},
        CacheCase{"EnableOnlyAfterResetSendsOnlyTheEnable",
                  [](BlendState& s) { s.reset(); },
                  [](BlendState& s) { s.setBlend(gfx::value::True, blend::SrcColor, blend::InvSrcColor); },
                  {"setRenderState(27, 1)"}},
        CacheCase{"AllThreeDifferSendsThreeInOrder",
                  noop,
                  [](BlendState& s) { s.setBlend(gfx::value::True, blend::SrcAlpha, blend::InvSrcAlpha); },
                  {"setRenderState(27, 1)", "setRenderState(19, 5)", "setRenderState(20, 6)"}},
        CacheCase{"SecondEqualBlendSendsNothing",
                  [](BlendState& s) { s.setBlend(gfx::value::True, blend::SrcAlpha, blend::InvSrcAlpha); },
                  [](BlendState& s) { s.setBlend(gfx::value::True, blend::SrcAlpha, blend::InvSrcAlpha); },
                  {}},
        CacheCase{"ApplyAfterChangesSendsTheStoredValues",
                  [](BlendState& s) {
                      // These two calls change the enable, both factors and all of stage 0, so
                      // apply() must repeat the new values there and the defaults for stage 1.
                      s.setBlend(gfx::value::True, blend::SrcAlpha, blend::InvSrcAlpha);
                      s.setStage0(op::BlendDiffuseAlpha, arg::Diffuse, arg::Texture);
                  },
                  [](BlendState& s) { s.apply(); },
                  {"setRenderState(27, 1)", "setRenderState(19, 5)", "setRenderState(20, 6)",
                   "setTextureStageState(0, 1, 12)", "setTextureStageState(0, 2, 0)", "setTextureStageState(0, 3, 2)",
                   "setTextureStageState(1, 1, 4)", "setTextureStageState(1, 2, 2)", "setTextureStageState(1, 3, 1)"}},
        CacheCase{"Stage0SendsOnlyDifferingEntriesInOrder",
                  noop,
                  [](BlendState& s) { s.setStage0(op::BlendDiffuseAlpha, arg::Texture, arg::Texture); },
                  {"setTextureStageState(0, 1, 12)", "setTextureStageState(0, 3, 2)"}},
        CacheCase{"Stage0EqualSendsNothing",
                  noop,
                  [](BlendState& s) { s.setStage0(op::Modulate, arg::Texture, arg::Current); },
                  {}},
        CacheCase{"NewTextureIsSent", noop, [](BlendState& s) { s.setTexture0(kTex7); }, {"setTexture(0, 7)"}},
        CacheCase{"SameTextureIsNotSent",
                  [](BlendState& s) { s.setTexture0(kTex7); },
                  [](BlendState& s) { s.setTexture0(kTex7); },
                  {}},
        CacheCase{
            "NoTextureOnAFreshStateIsNotSent", noop, [](BlendState& s) { s.setTexture0(gfx::TextureId::None); }, {}},
        CacheCase{"ResetForgetsTheTextureWithoutACall", [](BlendState& s) { s.setTexture0(kTex7); },
                  [](BlendState& s) {
                      // The next setTexture0 is compared with the stored id, which reset() has put
                      // back to None, and not with what the device has bound.
                      s.reset();
                      s.setTexture0(kTex7);  // still bound on the device, sent anyway
                  },
                  [] {
                      // The nine calls of reset() are recorded before the texture call, so the
                      // texture goes at the end of the copy.
                      Calls c = kApplyAll;
                      c.push_back("setTexture(0, 7)");
                      return c;
                  }()},
        CacheCase{"ChangingTexturesSendsEach",
                  noop,
                  [](BlendState& s) {
                      // Just the last id is remembered: the repeated 8 is dropped, while going
                      // back to 7 is sent again.
                      s.setTexture0(kTex7);
                      s.setTexture0(kTex8);
                      s.setTexture0(kTex8);
                      s.setTexture0(kTex7);
                  },
                  {"setTexture(0, 7)", "setTexture(0, 8)", "setTexture(0, 7)"}}),
    testing_support::CaseName());

// Each value given here differs from its default, so a setter that failed to store one would be
// noticed.
TEST(BlendStateStore, SettersStoreWhatTheyAreGiven) {
    testing_support::RecordingDisplay display;
    BlendState state(display.device());
    state.setBlend(gfx::value::True, blend::One, blend::Zero);
    state.setStage0(op::SelectArg1, arg::Diffuse, arg::Diffuse);
    state.setTexture0(kTex8);
    EXPECT_EQ(state.alphaBlendEnable(), gfx::value::True);
    EXPECT_EQ(state.srcBlend(), blend::One);
    EXPECT_EQ(state.destBlend(), blend::Zero);
    EXPECT_EQ(state.colorOp(0), op::SelectArg1);
    EXPECT_EQ(state.colorArg1(0), arg::Diffuse);
    EXPECT_EQ(state.colorArg2(0), arg::Diffuse);
    EXPECT_EQ(state.colorOp(1), op::Modulate);  // stage 1 keeps its defaults
    EXPECT_EQ(state.texture(), kTex8);
    state.reset();
    EXPECT_EQ(state.srcBlend(), blend::SrcColor);
    EXPECT_EQ(state.colorOp(0), op::Modulate);
    EXPECT_EQ(state.texture(), gfx::TextureId::None);
}

}  // namespace
