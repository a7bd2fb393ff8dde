/*
 * Keeps a copy of the device's blend and stage colour settings and uses it to skip redundant
 * calls. Construction and reset load the copy with defaults and send it, apart from the texture,
 * which gives the setters a known starting point; from then on they compare each request with the
 * copy, send the differences and store the request.
 */
#include "display/BlendState.h"

namespace display {

using gfx::RenderState;
using gfx::TextureStageState;

BlendState::BlendState(gfx::Device& device) : device_(device) {
    storeDefaults();
    apply();
}

void BlendState::storeDefaults() {
    alphaBlendEnable_ = gfx::value::False;
    srcBlend_ = gfx::blend::SrcColor;
    destBlend_ = gfx::blend::InvSrcColor;
    texture_ = gfx::TextureId::None;
    for (int stage = 0; stage < 2; ++stage) {
        colorOp_[stage] = gfx::textureOp::Modulate;
        colorArg1_[stage] = gfx::textureArg::Texture;
        colorArg2_[stage] = gfx::textureArg::Current;
    }
}

// Sends without comparing, because the copy cannot tell what the device holds at this point:
// initDisplay, for one, sets ONE/ONE blending and a Diffuse second argument directly.
void BlendState::apply() {
    device_.setRenderState(RenderState::AlphaBlendEnable, alphaBlendEnable_);
    device_.setRenderState(RenderState::SrcBlend, srcBlend_);
    device_.setRenderState(RenderState::DestBlend, destBlend_);
    for (std::uint32_t stage = 0; stage < 2; ++stage) {
        device_.setTextureStageState(stage, TextureStageState::ColorOp, colorOp_[stage]);
        device_.setTextureStageState(stage, TextureStageState::ColorArg1, colorArg1_[stage]);
        device_.setTextureStageState(stage, TextureStageState::ColorArg2, colorArg2_[stage]);
    }
}

void BlendState::reset() {
    storeDefaults();
    apply();
}

// The comparisons must come before the stores, or no difference would be seen. Straight after a
// reset, setBlend(False, One, InvSrcColor) makes one device call, for the source factor.
void BlendState::setBlend(std::uint32_t enable, std::uint32_t src, std::uint32_t dest) {
    if (enable != alphaBlendEnable_) device_.setRenderState(RenderState::AlphaBlendEnable, enable);
    if (src != srcBlend_) device_.setRenderState(RenderState::SrcBlend, src);
    if (dest != destBlend_) device_.setRenderState(RenderState::DestBlend, dest);
    alphaBlendEnable_ = enable;
    srcBlend_ = src;
    destBlend_ = dest;
}

void BlendState::setStage0(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    if (op != colorOp_[0]) device_.setTextureStageState(0, TextureStageState::ColorOp, op);
    if (arg1 != colorArg1_[0]) device_.setTextureStageState(0, TextureStageState::ColorArg1, arg1);
    if (arg2 != colorArg2_[0]) device_.setTextureStageState(0, TextureStageState::ColorArg2, arg2);
    colorOp_[0] = op;
    colorArg1_[0] = arg1;
    colorArg2_[0] = arg2;
}

// After a reset the entry is None, so asking for None sends nothing.
void BlendState::setTexture0(gfx::TextureId texture) {
    if (texture != texture_) device_.setTexture(0, texture);
    texture_ = texture;
}

}  // namespace display
