/*
 * Builds a chain of levels, each half the size of the one before, and hands them out by index. The
 * image makes its own surface first and then its levels, each of which sizes a bitmap and, for
 * DeviceSurfaces, asks the device for a surface and a texture. In both classes a handle of None
 * means there is nothing to release, so the same cleanup serves a constructor's catch block and
 * the destructor.
 */
#include "surfaces/SourceImage.h"

#include "display/Assertion.h"
#include "platform/QuitRequest.h"
#include "platform/Reporter.h"

namespace surfaces {

namespace {

void reportRenderTargetFailure() {
    platform::reporter().show("SourceImage::SourceImageLevel", "Could not create render target.");
    platform::postQuitMessage(platform::ExitError);
}

}  // namespace

SourceImageLevel::SourceImageLevel(gfx::Device& device, std::uint32_t width, std::uint32_t height,
                                   SourceImage* image, LevelStorage storage)
    : device_(device), image_(image) {
    if (storage == LevelStorage::DeviceSurfaces) {
        if (gfx::failed(device_.createOffscreenPlainSurface(width, height, gfx::Format::A8R8G8B8, &surface_))) {
            // Reset to None so that releaseDeviceObjects() skips this handle, whatever the failed
            // call left in it.
            surface_ = gfx::SurfaceId::None;
            reportRenderTargetFailure();
        }
        if (gfx::failed(device_.createTexture(width, height, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8,
                                              &texture_))) {
            texture_ = gfx::TextureId::None;
            reportRenderTargetFailure();
        }
    }
    try {
        bitmap_.resize(width, height);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handles made
        // above are given back here.
        releaseDeviceObjects();
        throw;
    }
}

SourceImageLevel::~SourceImageLevel() {
    bitmap_.freePixels();
    releaseDeviceObjects();
}

void SourceImageLevel::releaseDeviceObjects() {
    if (surface_ != gfx::SurfaceId::None) {
        device_.release(surface_);
        surface_ = gfx::SurfaceId::None;
    }
    if (texture_ != gfx::TextureId::None) {
        device_.release(texture_);
        texture_ = gfx::TextureId::None;
    }
}

SourceImage::SourceImage(gfx::Device& device, std::uint32_t levelCount, LevelStorage storage) : device_(device) {
    // The base surface is made but never used; its result is deliberately not examined.
    if (gfx::failed(device_.createOffscreenPlainSurface(kBaseWidth, kBaseHeight, gfx::Format::A8R8G8B8, &surface_)))
        surface_ = gfx::SurfaceId::None;
    try {
        levels_.reserve(levelCount);
        std::uint32_t w = kBaseWidth;
        std::uint32_t h = kBaseHeight;
        // With a levelCount of 3 the levels are 512 x 256, 256 x 128 and 128 x 64.
        for (std::uint32_t i = 0; i < levelCount; ++i) {
            levels_.push_back(std::make_unique<SourceImageLevel>(device_, w, h, this, storage));
            w >>= 1;
            h >>= 1;
        }
    } catch (...) {
        // Members clean up after themselves when a constructor throws, but surface_ is a bare
        // handle and would stay allocated.
        destroy();
        throw;
    }
}

SourceImage::~SourceImage() { destroy(); }

void SourceImage::destroy() {
    // Last level first: each level gives back its objects before the one made before it.
    while (!levels_.empty()) levels_.pop_back();
    if (surface_ != gfx::SurfaceId::None) {
        device_.release(surface_);
        surface_ = gfx::SurfaceId::None;
    }
}

SourceImageLevel* SourceImage::getLevel(std::uint32_t index) {
    // With 3 levels, index 3 is reported and answered with level 2.
    if (index >= levels_.size()) {
        TESSARY_REPORT("SourceImage::getLevel\nOut of bounds.");
        return levels_.empty() ? nullptr : levels_.back().get();
    }
    return levels_[index].get();
}

const SourceImageLevel* SourceImage::getLevel(std::uint32_t index) const {
    // Casting const away is sound because the other overload changes no member.
    return const_cast<SourceImage*>(this)->getLevel(index);
}

}  // namespace surfaces
