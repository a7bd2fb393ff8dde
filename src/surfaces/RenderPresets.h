#pragma once
// The few fixed states every painting and compositing pass uses, built on the one BlendState: the canvas view,
// identity transforms, the painting preset (brush texture, alpha blending, vertex colour over texture colour),
// the default state, opening a painting pass on the painting canvas (cleared only the very first time in the
// run), and the two full-target quads of compositing (opaque paper, colour-blended canvas).
//
// Callers use these instead of setting device states themselves, so the BlendState cache stays true. Direct
// device calls (transforms, sampler states, clear) go to the device the presets were made with. Null members of
// the PaintingSet are skipped. Repeated presets cost no device calls beyond the transforms and samplers they
// always set.
//
// Ownership: the presets keep a reference to the PaintingSet (its owner fills the textures after loading them)
// and to the device (borrowed; it must outlive them), and own nothing.

#include "display/BlendState.h"
#include "gfx/Device.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"

namespace surfaces {

struct PaintingSet {
    display::BlendState* blendState = nullptr;
    Brush* brush = nullptr;
    Canvas* paintCanvas = nullptr;
    gfx::TextureId brushTexture = gfx::TextureId::None;
    gfx::TextureId paperTexture = gfx::TextureId::None;
};

class RenderPresets {
public:
    RenderPresets(gfx::Device& device, PaintingSet& set);

    // View = translate(-256, -128) (canvas centre to the origin), then rotate about z by `angle` radians, then
    // scale by (scale / 256, -scale / 128) (the 512 x 256 canvas onto -1..1 with y up), then translate by
    // (x, y) in target units; projection = identity. With (0, 0, 0, 1) canvas (0, 0) lands at (-1, 1).
    void setCanvasView(float angle, float x, float y, float scale);
    static gfx::Matrix canvasViewMatrix(float angle, float x, float y, float scale);
    // World, view and projection to identity, in that order.
    void setIdentityTransforms();

    // Alpha blending (SrcAlpha, InvSrcAlpha); stage 0 = diffuse x vertex alpha + texture x (1 - vertex alpha),
    // the texture's alpha shaping the stamp; the brush texture on stage 0.
    void usePaintingPreset();
    // BlendState reset, world and view to identity (projection untouched), linear min and mag filters on
    // sampler 0.
    void useDefaultState();
    // Opens a pass on the painting canvas and takes the default state; the first call of the run also clears
    // the canvas to transparent black. Close the pass with paintCanvas->endPaint().
    void beginCanvasPainting();
    // The paper texture as an opaque white quad over the whole target (with identity transforms).
    void drawPaperQuad();
    // `canvas`'s texture blended by colour (SrcColor, InvSrcColor) as a white quad.
    void drawCanvasQuad(const Canvas& canvas);

    // One frame's composition: `source` blended by colour into `target` (source x source + target x
    // (1 - source), repeated every frame, converges to the source), its colour scaled by `grey` on every channel
    // (255: as it is; the closing fade lowers it). `clear` first clears the target to transparent black.
    void compositeCanvas(const Canvas& source, Canvas& target, std::uint8_t grey, bool clear);
    // The picture on the current target (the back buffer between beginFrame and endFrame): the default state
    // again from scratch, the paper, then `composite` over it.
    void drawScreen(const Canvas& composite);

    // True until the first beginCanvasPainting.
    bool canvasClearPending() const { return canvasClearPending_; }

private:
    gfx::Device& device_;
    PaintingSet& set_;
    bool canvasClearPending_ = true;
};

}  // namespace surfaces
