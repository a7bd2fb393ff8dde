#pragma once
// surfaces — where strokes land and what draws them.
//
// What it is for: a `Canvas` is a 512 x 256 render-target texture with painting passes: between `beginPaint`
// and `endPaint` every draw lands in the canvas texture (through the device's render-to-surface helper), and
// afterwards the texture can be sampled, which is how canvases are composited and shown. It is also a
// `SourceImage` (a pyramid of level sizes, SourceImage.h). `Brush` (Brush.h) is the one quad everything is
// drawn with; `RenderPresets` (RenderPresets.h) are the few fixed states painting and compositing use.
//
// What it does not do: read pixels back, resize, or recover a lost device (ours is never reset). Callers never
// nest a pass in another pass or in the frame's scene, and close every pass before the frame begins.
//
// How it fails: a canvas texture that cannot be made shows "Could not create render target." (caption
// "SourceImage::SourceImageLevel") and posts the quit request with the error code; the canvas then skips every
// step that needs the texture (its passes do nothing). Other failed device calls are assertion reports and the
// program goes on.
//
// Ownership: the canvas owns its texture and render-to-surface helper, released before its pyramid, on the
// device it was made with (borrowed: it must outlive the canvas).

#include <cstdint>

#include "gfx/Device.h"
#include "surfaces/SourceImage.h"

namespace surfaces {

class Canvas : public SourceImage {
public:
    Canvas(gfx::Device& device, std::uint32_t levelCount, LevelStorage storage = LevelStorage::SizeOnly);
    ~Canvas() override;

    // Opens a painting pass on the canvas texture (whole texture as viewport). Reports when the texture's
    // surface is unavailable or the pass cannot open.
    void beginPaint();
    // Closes the pass; the previous render target is back. Reports when the pass cannot close.
    void endPaint();

    // None when its creation failed.
    gfx::TextureId texture() const { return texture_; }
    gfx::RenderToSurfaceId renderToSurface() const { return renderToSurface_; }

private:
    void releaseDeviceObjects();

    gfx::TextureId texture_ = gfx::TextureId::None;
    gfx::RenderToSurfaceId renderToSurface_ = gfx::RenderToSurfaceId::None;
};

}  // namespace surfaces
