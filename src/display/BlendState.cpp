#include "display/BlendState.h"

#include "display/Display.h"

namespace display {

using gfx::RenderState;
using gfx::TextureStageState;

BlendState::BlendState() {
    device_ = Display::getDevice();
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

gfx::Device* BlendState::device() const {
    if (!device_ || !Display::hasDevice()) return nullptr;
    return Display::getDevice() == device_ ? device_ : nullptr;
}

void BlendState::apply() {
    gfx::Device* d = device();
    if (!d) return;
    d->setRenderState(RenderState::AlphaBlendEnable, alphaBlendEnable_);
    d->setRenderState(RenderState::SrcBlend, srcBlend_);
    d->setRenderState(RenderState::DestBlend, destBlend_);
    for (std::uint32_t stage = 0; stage < 2; ++stage) {
        d->setTextureStageState(stage, TextureStageState::ColorOp, colorOp_[stage]);
        d->setTextureStageState(stage, TextureStageState::ColorArg1, colorArg1_[stage]);
        d->setTextureStageState(stage, TextureStageState::ColorArg2, colorArg2_[stage]);
    }
}

void BlendState::reset() {
    storeDefaults();
    apply();
}

void BlendState::setBlend(std::uint32_t enable, std::uint32_t src, std::uint32_t dest) {
    if (gfx::Device* d = device()) {
        if (enable != alphaBlendEnable_) d->setRenderState(RenderState::AlphaBlendEnable, enable);
        if (src != srcBlend_) d->setRenderState(RenderState::SrcBlend, src);
        if (dest != destBlend_) d->setRenderState(RenderState::DestBlend, dest);
    }
    alphaBlendEnable_ = enable;
    srcBlend_ = src;
    destBlend_ = dest;
}

void BlendState::setStage0(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    if (gfx::Device* d = device()) {
        if (op != colorOp_[0]) d->setTextureStageState(0, TextureStageState::ColorOp, op);
        if (arg1 != colorArg1_[0]) d->setTextureStageState(0, TextureStageState::ColorArg1, arg1);
        if (arg2 != colorArg2_[0]) d->setTextureStageState(0, TextureStageState::ColorArg2, arg2);
    }
    colorOp_[0] = op;
    colorArg1_[0] = arg1;
    colorArg2_[0] = arg2;
}

void BlendState::setTexture0(gfx::TextureId texture) {
    if (texture != texture_) {
        if (gfx::Device* d = device()) d->setTexture(0, texture);
    }
    texture_ = texture;
}

}  // namespace display
