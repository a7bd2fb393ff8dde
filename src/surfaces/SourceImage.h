#pragma once
// A pyramid of level sizes under a 512 x 256 base: level i is (512 >> i) x (256 >> i) (integer halving; level 0
// has the base size). Layer painting derives its brush-size ratios from these sizes; nothing reads level pixels.
//
// Storage: by default a level keeps its size in its Bitmap and holds no device memory (its texture and surface
// are None): nothing samples or reads them, so making them would only cost video memory. With
// LevelStorage::DeviceSurfaces each level also makes its offscreen surface and render-target texture, exactly
// as a full pyramid would. The image always makes its 512 x 256 base offscreen surface.
//
// How it fails: a level surface or texture that cannot be made shows "Could not create render target."
// (caption "SourceImage::SourceImageLevel") and posts the quit request with the error code; construction goes
// on with that handle None. The base surface's result is not examined. `getLevel` past the end reports and hands
// back the last level (null when there is none). Allocation failure throws after giving back what was already
// made.
//
// Ownership: the image owns its levels (destroyed last to first) and then its base surface. A level keeps a
// plain pointer to its image. The device is borrowed: objects are given back to it, so it must outlive the
// image.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Device.h"
#include "surfaces/Bitmap.h"

namespace surfaces {

class SourceImage;

enum class LevelStorage { SizeOnly, DeviceSurfaces };

class SourceImageLevel {
public:
    SourceImageLevel(gfx::Device& device, std::uint32_t width, std::uint32_t height, SourceImage* image,
                     LevelStorage storage = LevelStorage::SizeOnly);
    ~SourceImageLevel();
    SourceImageLevel(const SourceImageLevel&) = delete;
    SourceImageLevel& operator=(const SourceImageLevel&) = delete;

    std::uint32_t width() const { return bitmap_.width(); }
    std::uint32_t height() const { return bitmap_.height(); }
    const Bitmap& bitmap() const { return bitmap_; }
    gfx::TextureId texture() const { return texture_; }
    gfx::SurfaceId surface() const { return surface_; }
    SourceImage* image() const { return image_; }

private:
    void releaseDeviceObjects();

    gfx::Device& device_;  // the maker of texture_ and surface_; not owned
    gfx::TextureId texture_ = gfx::TextureId::None;
    gfx::SurfaceId surface_ = gfx::SurfaceId::None;
    Bitmap bitmap_;
    SourceImage* image_;
};

class SourceImage {
public:
    static constexpr std::uint32_t kBaseWidth = 512;
    static constexpr std::uint32_t kBaseHeight = 256;

    SourceImage(gfx::Device& device, std::uint32_t levelCount, LevelStorage storage = LevelStorage::SizeOnly);
    virtual ~SourceImage();
    SourceImage(const SourceImage&) = delete;
    SourceImage& operator=(const SourceImage&) = delete;

    // The level at `index`; the image keeps owning it. An index not below the level count reports
    // "SourceImage::getLevel\nOut of bounds." and returns the last level, or null when there are no levels.
    SourceImageLevel* getLevel(std::uint32_t index);
    const SourceImageLevel* getLevel(std::uint32_t index) const;

    std::uint32_t levelCount() const { return static_cast<std::uint32_t>(levels_.size()); }
    std::uint32_t baseWidth() const { return kBaseWidth; }
    std::uint32_t baseHeight() const { return kBaseHeight; }
    gfx::SurfaceId surface() const { return surface_; }
    gfx::Device& device() const { return device_; }

private:
    void destroy();

    gfx::Device& device_;  // the maker of surface_; not owned
    gfx::SurfaceId surface_ = gfx::SurfaceId::None;
    std::vector<std::unique_ptr<SourceImageLevel>> levels_;
};

}  // namespace surfaces
