#include "gfx/SoftDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "gfx/ViewportClip.h"

namespace gfx {

namespace {

raster::ColorOp colorOpOf(std::uint32_t op) {
    switch (op) {
        case textureOp::Modulate: return raster::ColorOp::Modulate;
        case textureOp::BlendDiffuseAlpha: return raster::ColorOp::BlendDiffuseAlpha;
        case textureOp::SelectArg1: return raster::ColorOp::SelectArg1;
        case textureOp::SelectArg2: return raster::ColorOp::SelectArg2;
        default: return raster::ColorOp::Disable;
    }
}

// CURRENT at stage 0 is the diffuse colour.
raster::ColorArg argOf(std::uint32_t arg) {
    return arg == textureArg::Texture ? raster::ColorArg::Texture : raster::ColorArg::Diffuse;
}

// Point, or linear for everything smoother (as on the GL device).
raster::Filter filterOf(std::uint32_t value) { return value == filter::Point ? raster::Filter::Point : raster::Filter::Linear; }

// Wrap and mirror (drawn as wrap); clamp, border and mirror once (drawn as clamp).
raster::Address addressOf(std::uint32_t value) {
    return value == address::Wrap || value == address::Mirror ? raster::Address::Wrap : raster::Address::Clamp;
}

// The window surface's pixels are ours as they stand when they are 32-bit words 0x??RRGGBB.
bool bgrx(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu &&
           surface->pitch % 4 == 0;
}

}  // namespace

SoftDevice::SoftDevice(SDL_Window* window, const SoftDeviceOptions& options)
    : window_(window), renderer_(options.threads, options.simd), quads_(new raster::Quad[kBatchCapacity]),
      triangles_(new raster::FloatTriangle[std::size_t{kBatchCapacity} * 2 * kMaxPieces]) {}

std::unique_ptr<SoftDevice> SoftDevice::create(SDL_Window* window, std::uint32_t backBufferWidth,
                                               std::uint32_t backBufferHeight, const SoftDeviceOptions& options,
                                               std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    if (backBufferWidth == 0 || backBufferHeight == 0 || backBufferWidth > kMaxTextureSize ||
        backBufferHeight > kMaxTextureSize) {
        why = "the back buffer must be 1 to " + std::to_string(kMaxTextureSize) + " pixels on a side";
        return nullptr;
    }
    std::unique_ptr<SoftDevice> device(new SoftDevice(window, options));
    if (!device->createBackBuffer(backBufferWidth, backBufferHeight, &why)) return nullptr;
    return device;
}

SoftDevice::~SoftDevice() {
    renderer_.finish();
    if (converted_) SDL_FreeSurface(converted_);
}

// --- storage ---------------------------------------------------------------------------------------------

std::unique_ptr<BatchingDevice::ImageStorage> SoftDevice::newStorage(const Image& image, const std::uint8_t* rgba) {
    const std::size_t count = std::size_t{image.width} * image.height;
    auto storage = std::make_unique<SoftImage>();
    storage->pixels.reset(new (std::nothrow) std::uint32_t[count]());  // transparent black
    if (!storage->pixels) return nullptr;
    if (rgba) {
        for (std::size_t i = 0; i < count; ++i, rgba += 4)
            storage->pixels[i] = std::uint32_t{rgba[3]} << 24 | std::uint32_t{rgba[0]} << 16 |
                                 std::uint32_t{rgba[1]} << 8 | rgba[2];
        storage->describeTexels(image.width, image.height);
    }
    return storage;
}

raster::Target SoftDevice::targetOf(Image& image) {
    auto& soft = static_cast<SoftImage&>(*image.storage);
    const int w = static_cast<int>(image.width);
    return raster::Target{soft.pixels.get(), w, static_cast<int>(image.height), w};
}

void SoftDevice::SoftImage::describeTexels(std::uint32_t width, std::uint32_t height) {
    oneColor = false;
    // Brushes are small; larger images are seldom one colour, and their footprints would double their memory.
    constexpr std::uint32_t kLargest = 256;
    if (width > kLargest || height > kLargest) return;
    if (!footprints) footprints.reset(new (std::nothrow) std::uint32_t[std::size_t{width} * height]);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    oneColor = footprints && raster::describeOneColor(raster::Texture{pixels.get(), w, h, w}, footprints.get(), &color,
                                                                   &reach);
    if (!oneColor) footprints.reset();
}

void SoftDevice::drawnInto(Image& image) { static_cast<SoftImage&>(*image.storage).oneColor = false; }

void SoftDevice::deleteStorage(Image&) {
    // Queued draws may still read or write the pixels about to go.
    renderer_.finish();
}

void SoftDevice::carryOutClear(Image& image) {
    auto& soft = static_cast<SoftImage&>(*image.storage);
    if (!soft.clearPending) return;
    soft.clearPending = false;
    renderer_.fill(targetOf(image), soft.clearColor);
}

void SoftDevice::fillStorage(Image& image, const std::uint8_t* bgra) {
    static_cast<SoftImage&>(*image.storage).clearPending = false;  // every pixel is replaced
    renderer_.finish();
    // Bytes B, G, R, A are the words 0xAARRGGBB of a little-endian machine.
    std::memcpy(targetOf(image).pixels, bgra, std::size_t{image.width} * image.height * 4);
    static_cast<SoftImage&>(*image.storage).describeTexels(image.width, image.height);
}

void SoftDevice::readStorage(Image& image, std::uint8_t* bgra) {
    carryOutClear(image);
    renderer_.finish();
    std::memcpy(bgra, targetOf(image).pixels, std::size_t{image.width} * image.height * 4);
}

void SoftDevice::clearImage(Image& target, ColorWord color) {
    drawnInto(target);
    auto& soft = static_cast<SoftImage&>(*target.storage);
    soft.clearPending = true;
    soft.clearColor = color;
}

// --- drawing ---------------------------------------------------------------------------------------------

Result SoftDevice::checkQuad(const ClipVertex* corners) {
    for (int i = 0; i < 4; ++i)
        if (corners[i].w != 1.0f) return InvalidCall;  // only affine quads are drawn
    return Ok;
}

void SoftDevice::drawQuads(const PixelState& state, const ClipVertex* corners, std::uint32_t quads) {
    Image& target = *image(state.target);
    drawnInto(target);
    raster::DrawState s;
    if (Image* texture = state.texture ? image(state.texture) : nullptr; texture && texture->storage) {
        carryOutClear(*texture);
        const raster::Target t = targetOf(*texture);
        s.texture = raster::Texture{t.pixels, t.width, t.height, t.stride};
        if (const auto& soft = static_cast<const SoftImage&>(*texture->storage); soft.oneColor) {
            s.texture.footprints = soft.footprints.get();
            s.texture.color = soft.color;
            s.texture.reach = soft.reach;
        }
    }
    s.colorOp = colorOpOf(state.colorOp);
    s.arg1 = argOf(state.colorArg1);
    s.arg2 = argOf(state.colorArg2);
    s.blend = state.blendEnable;
    s.srcBlend = static_cast<raster::BlendFactor>(state.srcBlend);  // the same numbers
    s.destBlend = static_cast<raster::BlendFactor>(state.destBlend);
    s.minFilter = filterOf(state.minFilter);
    s.magFilter = filterOf(state.magFilter);
    s.addressU = addressOf(state.addressU);
    s.addressV = addressOf(state.addressV);
    // Quads inside the target go to the stamp core as they are; those across its edge are cut as GL cuts them,
    // triangle by triangle, so that the same pixels are covered along every edge. Runs of each keep the order;
    // a short run of whole quads between cut ones joins the triangles, as the two triangles of each: one draw in
    // place of two, where each draw costs every drawing thread a little (stamps along a picture's edge).
    constexpr std::size_t kShortRun = 64;
    const raster::Target t = targetOf(target);
    if (static_cast<SoftImage&>(*target.storage).clearPending) {
        const ClipVertex* c = corners;
        const bool covered = quads > 0 && insideClipVolume(c[0]) && insideClipVolume(c[1]) &&
                             insideClipVolume(c[2]) && insideClipVolume(c[3]) &&
                             raster::coversTarget(t, s, toTargetPixels(c, target.width, target.height));
        if (covered)
            static_cast<SoftImage&>(*target.storage).clearPending = false;  // nothing of it would be seen
        else
            carryOutClear(target);
    }
    std::size_t whole = 0, pieces = 0;
    const auto endWholeRun = [&] {
        if (whole == 0) return;
        if (pieces > 0 && whole <= kShortRun) {
            for (std::size_t i = 0; i < whole; ++i, pieces += 2) raster::quadTriangles(quads_[i], &triangles_[pieces]);
        } else {
            if (pieces) renderer_.draw(t, s, triangles_.get(), std::exchange(pieces, 0));
            renderer_.draw(t, s, quads_.get(), whole);
        }
        whole = 0;
    };
    for (std::uint32_t q = 0; q < quads; ++q) {
        const ClipVertex* c = corners + 4 * q;
        if (insideClipVolume(c[0]) && insideClipVolume(c[1]) && insideClipVolume(c[2]) && insideClipVolume(c[3])) {
            quads_[whole++] = toTargetPixels(c, target.width, target.height);
        } else {
            endWholeRun();
            pieces += clipTriangle(c[0], c[1], c[2], target.width, target.height, &triangles_[pieces]);
            pieces += clipTriangle(c[2], c[1], c[3], target.width, target.height, &triangles_[pieces]);
        }
    }
    endWholeRun();
    if (pieces) renderer_.draw(t, s, triangles_.get(), pieces);
}

// --- presentation ----------------------------------------------------------------------------------------

void SoftDevice::drawFrame(Image& back, std::uint32_t* pixels, int width, int height, int pitch) {
    const raster::Target window{pixels, width, height, pitch};
    // Scaled to fit with the aspect kept (bilinear, as the GL device's blit), the bars black.
    const double scale = std::min(static_cast<double>(width) / back.width, static_cast<double>(height) / back.height);
    const int w = static_cast<int>(back.width * scale + 0.5);
    const int h = static_cast<int>(back.height * scale + 0.5);
    const int x = (width - w) / 2;
    const int y = (height - h) / 2;
    constexpr std::uint32_t black = 0xFF000000u;
    renderer_.fill(window, black, raster::Rect{0, 0, width, y});
    renderer_.fill(window, black, raster::Rect{0, y + h, width, height});
    renderer_.fill(window, black, raster::Rect{0, y, x, y + h});
    renderer_.fill(window, black, raster::Rect{x + w, y, width, y + h});
    const raster::Target b = targetOf(back);
    if (w == b.width && h == b.height) {
        // One pixel to one pixel: the rows as they are, copied by every drawing thread (a copy on this thread
        // alone, once the others had finished, held up the next frame).
        renderer_.copy(window, b, x, y);
        renderer_.finish();
        return;
    }
    raster::DrawState copy;
    copy.texture = raster::Texture{b.pixels, b.width, b.height, b.stride};
    copy.colorOp = raster::ColorOp::SelectArg1;
    copy.addressU = copy.addressV = raster::Address::Clamp;
    raster::Quad quad;
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = static_cast<float>(x + w), y1 = static_cast<float>(y + h);
    quad.corner[0] = raster::Vertex{x0, y0, 0xFFFFFFFFu, 0.0f, 0.0f};
    quad.corner[1] = raster::Vertex{x1, y0, 0xFFFFFFFFu, 1.0f, 0.0f};
    quad.corner[2] = raster::Vertex{x0, y1, 0xFFFFFFFFu, 0.0f, 1.0f};
    quad.corner[3] = raster::Vertex{x1, y1, 0xFFFFFFFFu, 1.0f, 1.0f};
    renderer_.draw(window, copy, &quad, 1);
    renderer_.finish();
}

void SoftDevice::show(Image& back) {
    carryOutClear(back);
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        renderer_.finish();  // nothing to show: the frame is done all the same
        return;
    }
    if (bgrx(surface)) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            renderer_.finish();
            return;
        }
        drawFrame(back, static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        // Another pixel layout: drawn into a surface of ours, which SDL converts (remade only when the size
        // changes).
        if (!converted_ || converted_->w != surface->w || converted_->h != surface->h) {
            if (converted_) SDL_FreeSurface(converted_);
            converted_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!converted_) {
                renderer_.finish();
                return;
            }
        }
        drawFrame(back, static_cast<std::uint32_t*>(converted_->pixels), converted_->w, converted_->h,
                  converted_->pitch / 4);
        SDL_BlitSurface(converted_, nullptr, surface, nullptr);
    }
    SDL_UpdateWindowSurface(window_);
}

}  // namespace gfx
