#pragma once
// The blending and stage colour-operation states, mirrored so that a state goes to the device only when it
// changes. Every change of these states must go through the one BlendState (only the display's base set-up,
// which runs before it exists, sets them directly); code that bypasses it would desynchronise the cache.
//
// Cached: alpha-blend enable, source and destination blend, and for stages 0 and 1 the colour op and its two
// arguments (stage 1 is only ever set to its defaults), plus the texture believed bound on stage 0. After
// `apply` every state but the texture equals the device's; after `reset` the texture entry is None without any
// device call, so the next non-None `setTexture0` is always sent.
//
// How it fails: device results are not examined. The device is borrowed, never owned: it must outlive the
// state.

#include <cstdint>

#include "gfx/Device.h"

namespace display {

class BlendState {
public:
    // Stores the defaults and applies them to `device`.
    explicit BlendState(gfx::Device& device);
    BlendState(const BlendState&) = delete;
    BlendState& operator=(const BlendState&) = delete;

    // Sends every state but the texture, unconditionally: the three render states, then stage 0's op, arg1,
    // arg2, then stage 1's.
    void apply();
    // Defaults (texture entry None, no call for it), then apply.
    void reset();
    // Each of enable, source, destination is sent only when it differs from the stored value.
    void setBlend(std::uint32_t enable, std::uint32_t src, std::uint32_t dest);
    // Stage 0's op, arg1, arg2, each sent only when it differs.
    void setStage0(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2);
    void setTexture0(gfx::TextureId texture);

    std::uint32_t alphaBlendEnable() const { return alphaBlendEnable_; }
    std::uint32_t srcBlend() const { return srcBlend_; }
    std::uint32_t destBlend() const { return destBlend_; }
    gfx::TextureId texture() const { return texture_; }
    std::uint32_t colorOp(int stage) const { return colorOp_[stage]; }
    std::uint32_t colorArg1(int stage) const { return colorArg1_[stage]; }
    std::uint32_t colorArg2(int stage) const { return colorArg2_[stage]; }

private:
    void storeDefaults();

    std::uint32_t alphaBlendEnable_ = 0;
    std::uint32_t srcBlend_ = 0;
    std::uint32_t destBlend_ = 0;
    gfx::TextureId texture_ = gfx::TextureId::None;
    std::uint32_t colorOp_[2] = {};
    std::uint32_t colorArg1_[2] = {};
    std::uint32_t colorArg2_[2] = {};
    gfx::Device& device_;
};

}  // namespace display
