#include "surfaces/Canvas.h"

#include "display/Assertion.h"
#include "platform/QuitRequest.h"
#include "platform/Reporter.h"

namespace surfaces {

Canvas::Canvas(gfx::Device& device, std::uint32_t levelCount, LevelStorage storage)
    : SourceImage(device, levelCount, storage) {
    gfx::Device* d = &device;
    try {
        if (gfx::failed(d->createTexture(kBaseWidth, kBaseHeight, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8,
                                         &texture_))) {
            texture_ = gfx::TextureId::None;
            // The same words as a level's failure: the run cannot go on without somewhere to paint.
            platform::reporter().show("SourceImage::SourceImageLevel", "Could not create render target.");
            platform::postQuitMessage(platform::ExitError);
        }
        if (texture_ != gfx::TextureId::None) {
            // A sanity look at the target before use; the description itself is not needed.
            gfx::SurfaceId level0 = gfx::SurfaceId::None;
            if (gfx::failed(d->getSurfaceLevel(texture_, 0, &level0))) {
                level0 = gfx::SurfaceId::None;
                TESSARY_REPORT("");
            }
            if (level0 != gfx::SurfaceId::None) {
                gfx::SurfaceDesc desc{};
                if (gfx::failed(d->getSurfaceDesc(level0, &desc))) TESSARY_REPORT("");
                d->release(level0);
            }
        }
        // No depth buffer: every quad lies at z = 0. The depth format is passed only for form.
        if (gfx::failed(d->createRenderToSurface(kBaseWidth, kBaseHeight, gfx::Format::A8R8G8B8, false,
                                                 gfx::Format::D16, &renderToSurface_))) {
            renderToSurface_ = gfx::RenderToSurfaceId::None;
            TESSARY_REPORT("");
        }
    } catch (...) {
        releaseDeviceObjects();
        throw;
    }
}

Canvas::~Canvas() { releaseDeviceObjects(); }

void Canvas::releaseDeviceObjects() {
    if (renderToSurface_ != gfx::RenderToSurfaceId::None) {
        device().release(renderToSurface_);
        renderToSurface_ = gfx::RenderToSurfaceId::None;
    }
    if (texture_ != gfx::TextureId::None) {
        device().release(texture_);
        texture_ = gfx::TextureId::None;
    }
}

void Canvas::beginPaint() {
    // Without a texture or a helper there is nothing to paint into; both were reported when they failed.
    if (texture_ == gfx::TextureId::None || renderToSurface_ == gfx::RenderToSurfaceId::None) return;
    gfx::Device* d = &device();
    gfx::SurfaceId level0 = gfx::SurfaceId::None;
    if (gfx::failed(d->getSurfaceLevel(texture_, 0, &level0))) {
        level0 = gfx::SurfaceId::None;
        TESSARY_REPORT("");
    }
    // A missing surface means the pass cannot open: reported as such, without handing the device a None target.
    if (level0 == gfx::SurfaceId::None || gfx::failed(d->beginRenderToSurface(renderToSurface_, level0)))
        TESSARY_REPORT("");
    if (level0 != gfx::SurfaceId::None) d->release(level0);
}

void Canvas::endPaint() {
    if (texture_ == gfx::TextureId::None || renderToSurface_ == gfx::RenderToSurfaceId::None) return;
    if (gfx::failed(device().endRenderToSurface(renderToSurface_))) TESSARY_REPORT("");
}

}  // namespace surfaces
