/*
 * Sets up the device for painting strokes, blending one canvas into another and showing the
 * result. Blend, stage and texture changes go through the shared blend state, while transforms,
 * filters and clears go straight to the device. The canvas view and painting preset must be set
 * after beginCanvasPainting, which resets the blend state and the view. compositeCanvas opens and
 * closes its own pass, whereas drawScreen draws to whatever target is current.
 */
#include "surfaces/RenderPresets.h"


namespace surfaces {

namespace {

using gfx::TransformType;

constexpr Color kOpaqueWhite{0xFFFFFFFFu};

}  // namespace

RenderPresets::RenderPresets(gfx::Device& device, PaintingSet& set) : device_(device), set_(set) {}

gfx::Matrix RenderPresets::canvasViewMatrix(float angle, float x, float y, float scale) {
    // 1/256 and -1/128 are exact in float, so each scale factor is the product rounded once.
    gfx::Matrix view = gfx::multiply(gfx::translationMatrix(-256.0f, -128.0f, 0.0f), gfx::rotationZMatrix(angle));
    // With angle 0, offset 0 and scale 1, canvas corner (512, 256) is centred to (256, 128) and
    // scaled to (1, -1), the target's bottom right. Rotation comes before this unequal scaling so
    // that it turns square canvas pixels and does not skew the picture.
    view = gfx::multiply(view, gfx::scalingMatrix(scale * 0.00390625f, scale * -0.0078125f, 1.0f));
    return gfx::multiply(view, gfx::translationMatrix(x, y, 0.0f));
}

void RenderPresets::setCanvasView(float angle, float x, float y, float scale) {
    device_.setTransform(TransformType::View, canvasViewMatrix(angle, x, y, scale));
    device_.setTransform(TransformType::Projection, gfx::identityMatrix());
}

void RenderPresets::setIdentityTransforms() {
    const gfx::Matrix identity = gfx::identityMatrix();
    device_.setTransform(TransformType::World, identity);
    device_.setTransform(TransformType::View, identity);
    device_.setTransform(TransformType::Projection, identity);
}

void RenderPresets::usePaintingPreset() {
    if (display::BlendState* b = set_.blendState) {
        b->setBlend(gfx::value::True, gfx::blend::SrcAlpha, gfx::blend::InvSrcAlpha);
        b->setStage0(gfx::textureOp::BlendDiffuseAlpha, gfx::textureArg::Diffuse, gfx::textureArg::Texture);
        b->setTexture0(set_.brushTexture);
    }
}

void RenderPresets::useDefaultState() {
    if (set_.blendState) set_.blendState->reset();
    const gfx::Matrix identity = gfx::identityMatrix();
    device_.setTransform(TransformType::World, identity);
    device_.setTransform(TransformType::View, identity);
    device_.setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
    device_.setSamplerState(0, gfx::SamplerState::MagFilter, gfx::filter::Linear);
}

void RenderPresets::beginCanvasPainting() {
    // The pass opens first because a clear acts on the current render target; cleared earlier,
    // some other target would be wiped.
    if (set_.paintCanvas) set_.paintCanvas->beginPaint();
    useDefaultState();
    if (canvasClearPending_) {
        // Only the run's first painting starts from an empty canvas; later pictures paint over earlier ones.
        device_.clear(gfx::clearFlag::Target, 0x00000000u, 1.0f, 0);
    }
    canvasClearPending_ = false;
}

void RenderPresets::drawPaperQuad() {
    if (display::BlendState* b = set_.blendState) {
        b->setBlend(gfx::value::False, gfx::blend::SrcColor, gfx::blend::InvSrcColor);
        // In stage 0 Current means the diffuse colour, so the opaque white corners leave the
        // paper's texels unchanged.
        b->setStage0(gfx::textureOp::Modulate, gfx::textureArg::Texture, gfx::textureArg::Current);
        b->setTexture0(set_.paperTexture);
    }
    if (Brush* brush = set_.brush) {
        brush->setColor(kOpaqueWhite, 0.0f);
        brush->bind();
        brush->draw();
    }
}

void RenderPresets::drawCanvasQuad(const Canvas& canvas) {
    display::BlendState* b = set_.blendState;
    if (b) {
        // A black canvas texel leaves the paper as it is and a white one replaces it; 0.5 over 0.8
        // gives 0.25 + 0.4 = 0.65.
        b->setBlend(gfx::value::True, gfx::blend::SrcColor, gfx::blend::InvSrcColor);
        b->setTexture0(canvas.texture());
    }
    if (set_.brush) set_.brush->setColor(kOpaqueWhite, 0.0f);
    if (b) b->setStage0(gfx::textureOp::Modulate, gfx::textureArg::Texture, gfx::textureArg::Current);
    if (Brush* brush = set_.brush) {
        brush->bind();
        brush->draw();
    }
}

void RenderPresets::compositeCanvas(const Canvas& source, Canvas& target, std::uint8_t grey, bool clear) {
    target.beginPaint();
    if (clear) {
        device_.clear(gfx::clearFlag::Target, 0x00000000u, 1.0f, 0);
    }
    setIdentityTransforms();
    if (set_.blendState) set_.blendState->setTexture0(source.texture());
    if (set_.brush) set_.brush->setColor(Color::fromBytes(grey, grey, grey, grey), 0.0f);
    // The reset inside forgets the stored texture without telling the device, so the quad below still
    // samples the source bound above.
    useDefaultState();
    if (display::BlendState* b = set_.blendState) {
        // Both factors use the source after scaling by grey: a white texel with grey 51 becomes
        // 0.2, so a target of 0.5 turns into 0.04 + 0.4 = 0.44.
        b->setBlend(gfx::value::True, gfx::blend::SrcColor, gfx::blend::InvSrcColor);
        b->setStage0(gfx::textureOp::Modulate, gfx::textureArg::Texture, gfx::textureArg::Diffuse);
    }
    if (Brush* brush = set_.brush) {
        brush->bind();
        brush->draw();
    }
    target.endPaint();
}

void RenderPresets::drawScreen(const Canvas& composite) {
    useDefaultState();
    if (set_.blendState) set_.blendState->reset();
    // useDefaultState leaves the projection alone and neither quad sets a transform, so this must
    // come before both.
    setIdentityTransforms();
    drawPaperQuad();
    drawCanvasQuad(composite);
}

}  // namespace surfaces
