/*
 * Turns device calls into batches of quads. drawPrimitive transforms four vertices and appends
 * them to a batch, which is drawn when it is full or when something its quads depend on is about
 * to change; state setters therefore flush while state_ still holds the old values. Textures and
 * surfaces are handles onto shared images, which are counted by reference and kept alive by
 * handles, bindings and open passes alike. createBackBuffer has to come first, since it supplies
 * the initial target.
 */
#include "gfx/BatchingDevice.h"

#include <cstring>

#include "gfx/TextureFile.h"

namespace gfx {

namespace {

// Indices below these limits are accepted, although only stage 0 and sampler 0 affect the picture;
// higher ones are an InvalidCall.
constexpr std::uint32_t kStages = 8;
constexpr std::uint32_t kSamplers = 16;

bool validBlend(std::uint32_t value) { return value >= blend::Zero && value <= blend::Last; }

// For an operation outside these five, setTextureStageState answers InvalidCall and leaves the
// stored one as it was.
bool validColorOp(std::uint32_t op) {
    return op == textureOp::Disable || op == textureOp::SelectArg1 || op == textureOp::SelectArg2 ||
           op == textureOp::Modulate || op == textureOp::BlendDiffuseAlpha;
}

bool validColorArg(std::uint32_t arg) {
    return arg == textureArg::Diffuse || arg == textureArg::Current || arg == textureArg::Texture;
}

}  // namespace

// Room for a full batch, four vertices per quad, is taken once, so drawPrimitive can write its
// vertices straight into place.
BatchingDevice::BatchingDevice() : batch_(std::make_unique<ClipVertex[]>(std::size_t{kBatchCapacity} * 4)) {
    world_ = view_ = projection_ = viewProjection_ = identityMatrix();
}

BatchingDevice::~BatchingDevice() = default;

bool BatchingDevice::createBackBuffer(std::uint32_t width, std::uint32_t height, std::string* error) {
    backBuffer_ = newImage(width, height, true, true);
    if (!backBuffer_) {
        *error = "the back buffer cannot be made";
        return false;
    }
    // This reference lets the image outlive a change of target and the release of every handle
    // that getBackBuffer gives out.
    addReference(backBuffer_);  // the device's own
    addReference(backBuffer_);  // as the current target
    // Set directly instead of through setTarget, because the target's reference has just been
    // taken above.
    state_.target = backBuffer_;
    return true;
}

// --- images and handles ----------------------------------------------------------------------------------

std::uint32_t BatchingDevice::newImage(std::uint32_t width, std::uint32_t height, bool renderTarget, bool stored,
                                       const std::uint8_t* rgba) {
    Image image;
    image.width = width;
    image.height = height;
    image.renderTarget = renderTarget;
    // Without `stored` the image has a size but no pixels, as for a plain surface. Storage is made
    // before an id is taken, so a failure returns 0 and leaves no entry in the table.
    if (stored) {
        image.storage = newStorage(image, rgba);
        if (!image.storage) return 0;
    }
    const std::uint32_t id = nextImage_++;
    images_.emplace(id, std::move(image));
    return id;
}

BatchingDevice::Image* BatchingDevice::image(std::uint32_t id) {
    auto it = images_.find(id);
    return it == images_.end() ? nullptr : &it->second;
}

// An id without an image is ignored, so setTexture can pass the 0 of "no texture" here and to
// dropReference without a test.
void BatchingDevice::addReference(std::uint32_t id) {
    if (Image* i = image(id)) ++i->references;
}

// The last reference frees the image, its storage first, because deleteStorage needs the entry
// that erase destroys. A pointer obtained from image() must not be used after the image's last
// reference is dropped.
void BatchingDevice::dropReference(std::uint32_t id) {
    auto it = images_.find(id);
    if (it == images_.end() || --it->second.references > 0) return;
    if (it->second.storage) deleteStorage(it->second);
    images_.erase(it);
}

// Counts handles, not images: the back buffer and images held only by a binding do not show up, so
// the result is 0 once the caller has released everything it was given.
std::size_t BatchingDevice::liveHandles() const {
    return textures_.size() + surfaces_.size() + vertexBuffers_.size() + renderToSurfaces_.size();
}

// For an unknown handle the result is null and *size stays unwritten. The pointer is to the
// buffer's own bytes and ends with its release.
const std::uint8_t* BatchingDevice::vertexBufferBytes(VertexBufferId buffer, std::uint32_t* size) const {
    auto it = vertexBuffers_.find(static_cast<std::uint32_t>(buffer));
    if (it == vertexBuffers_.end()) return nullptr;
    *size = it->second.size;
    return it->second.bytes.get();
}

BatchingDevice::Image* BatchingDevice::surfaceImage(SurfaceId surface) {
    auto it = surfaces_.find(static_cast<std::uint32_t>(surface));
    return it == surfaces_.end() ? nullptr : image(it->second);
}

// Takes one reference per handle, which release gives back. A texture and a surface got from it by
// getSurfaceLevel thus share an image that lasts at least until both are released.
TextureId BatchingDevice::newTextureHandle(std::uint32_t imageId) {
    addReference(imageId);
    const std::uint32_t handle = nextTexture_++;
    textures_[handle] = imageId;
    return TextureId{handle};
}

SurfaceId BatchingDevice::newSurfaceHandle(std::uint32_t imageId) {
    addReference(imageId);
    const std::uint32_t handle = nextSurface_++;
    surfaces_[handle] = imageId;
    return SurfaceId{handle};
}

Result BatchingDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage, Format format,
                                     TextureId* out) {
    if (!out || width == 0 || height == 0 || format != Format::A8R8G8B8) return InvalidCall;
    if (width > maxTextureSize() || height > maxTextureSize()) return InvalidCall;
    const std::uint32_t id = newImage(width, height, (usage & usage::RenderTarget) != 0, true);
    if (!id) return OutOfVideoMemory;
    *out = newTextureHandle(id);
    return Ok;
}

Result BatchingDevice::createTextureFromFile(const char* path, TextureId* out) {
    if (!out) return InvalidCall;
    TextureImage file;
    if (!loadTextureFile(path, &file, nullptr)) return NotFound;
    // A picture that loads but is too large for the device gives the same NotFound as one that
    // cannot be read.
    if (file.width > maxTextureSize() || file.height > maxTextureSize()) return NotFound;
    const std::uint32_t id = newImage(file.width, file.height, false, true, file.rgba.data());
    if (!id) return OutOfVideoMemory;
    *out = newTextureHandle(id);
    return Ok;
}

Result BatchingDevice::fillTexture(TextureId texture, const std::uint8_t* bgra) {
    auto it = textures_.find(static_cast<std::uint32_t>(texture));
    Image* target = it == textures_.end() ? nullptr : image(it->second);
    if (!bgra || !target || !target->storage) return InvalidCall;
    flush();  // stamps already batched sample the old pixels
    fillStorage(*target, bgra);
    return Ok;
}

Result BatchingDevice::createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                   SurfaceId* out) {
    // The result of newImage needs no test for 0 below, since an image without storage has nothing
    // that can fail.
    if (!out || width == 0 || height == 0 || format != Format::A8R8G8B8) return InvalidCall;
    *out = newSurfaceHandle(newImage(width, height, false, false));
    return Ok;
}

// The surface refers to the texture's own image, not to a copy, so what is rendered into the
// surface is what the texture then samples. Images have a single level, hence only level 0.
Result BatchingDevice::getSurfaceLevel(TextureId texture, std::uint32_t level, SurfaceId* out) {
    auto it = textures_.find(static_cast<std::uint32_t>(texture));
    if (!out || it == textures_.end() || level != 0) return InvalidCall;
    *out = newSurfaceHandle(it->second);
    return Ok;
}

Result BatchingDevice::getSurfaceDesc(SurfaceId surface, SurfaceDesc* out) {
    const Image* i = surfaceImage(surface);
    if (!out || !i) return InvalidCall;
    *out = SurfaceDesc{Format::A8R8G8B8, i->width, i->height};
    return Ok;
}

// Every successful call makes a new handle with its own reference, which the caller has to
// release.
Result BatchingDevice::getBackBuffer(SurfaceId* out) {
    if (!out) return InvalidCall;
    *out = newSurfaceHandle(backBuffer_);
    return Ok;
}

Result BatchingDevice::createVertexBuffer(std::uint32_t bytes, std::uint32_t, std::uint32_t, VertexBufferId* out) {
    if (!out || bytes == 0) return InvalidCall;
    VertexBuffer buffer;
    buffer.bytes = std::make_unique<std::uint8_t[]>(bytes);  // zeroed
    buffer.size = bytes;
    const std::uint32_t handle = nextVertexBuffer_++;
    vertexBuffers_.emplace(handle, std::move(buffer));
    *out = VertexBufferId{handle};
    return Ok;
}

// Hands out the live bytes. Rewriting them between draws needs no flush, because drawPrimitive has
// already copied and transformed the vertices of the quads in the batch.
Result BatchingDevice::lock(VertexBufferId buffer, void** data) {
    auto it = vertexBuffers_.find(static_cast<std::uint32_t>(buffer));
    if (!data || it == vertexBuffers_.end()) return InvalidCall;
    ++it->second.locks;
    *data = it->second.bytes.get();
    return Ok;
}

Result BatchingDevice::unlock(VertexBufferId buffer) {
    auto it = vertexBuffers_.find(static_cast<std::uint32_t>(buffer));
    if (it == vertexBuffers_.end() || it->second.locks == 0) return InvalidCall;
    --it->second.locks;
    return Ok;
}

Result BatchingDevice::createRenderToSurface(std::uint32_t width, std::uint32_t height, Format format, bool, Format,
                                             RenderToSurfaceId* out) {
    if (!out || width == 0 || height == 0 || format != Format::A8R8G8B8) return InvalidCall;
    const std::uint32_t handle = nextHelper_++;
    renderToSurfaces_[handle] = RenderToSurface{width, height, false, 0};
    *out = RenderToSurfaceId{handle};
    return Ok;
}

Result BatchingDevice::beginRenderToSurface(RenderToSurfaceId helper, SurfaceId surface) {
    auto it = renderToSurfaces_.find(static_cast<std::uint32_t>(helper));
    auto target = surfaces_.find(static_cast<std::uint32_t>(surface));
    if (it == renderToSurfaces_.end() || target == surfaces_.end()) return InvalidCall;
    const Image* i = image(target->second);
    // The pass opens a scene of its own, so it cannot start inside another one.
    if (!i || !i->renderTarget || it->second.active || sceneOpen_) return InvalidCall;
    it->second.savedTarget = state_.target;
    // setTarget drops the binding's reference to the old target; without this extra one, a target
    // whose handles are all released would be destroyed during the pass.
    addReference(state_.target);
    setTarget(target->second);
    it->second.active = true;
    sceneOpen_ = true;
    return Ok;
}

Result BatchingDevice::endRenderToSurface(RenderToSurfaceId helper) {
    auto it = renderToSurfaces_.find(static_cast<std::uint32_t>(helper));
    if (it == renderToSurfaces_.end() || !it->second.active) return InvalidCall;
    RenderToSurface& pass = it->second;
    setTarget(pass.savedTarget);  // alive: the pass holds a reference to it
    // Dropped only after setTarget has taken the binding's reference again; the other way round,
    // the image could be freed just before it is bound.
    dropReference(pass.savedTarget);
    pass.active = false;
    pass.savedTarget = 0;
    sceneOpen_ = false;
    return Ok;
}

// Only the handle goes at once. If the texture is still bound, the binding's reference keeps its
// image, and drawing continues with it until another is set. The id is copied out first because
// erase invalidates the iterator.
void BatchingDevice::release(TextureId texture) {
    auto it = textures_.find(static_cast<std::uint32_t>(texture));
    if (it == textures_.end()) return;
    const std::uint32_t id = it->second;
    textures_.erase(it);
    dropReference(id);
}

void BatchingDevice::release(SurfaceId surface) {
    auto it = surfaces_.find(static_cast<std::uint32_t>(surface));
    if (it == surfaces_.end()) return;
    const std::uint32_t id = it->second;
    surfaces_.erase(it);
    dropReference(id);
}

// Buffers have no reference count, so the bytes go at once and the stream is unbound to leave no
// stale handle behind. Quads already batched are unaffected, as they hold transformed copies.
void BatchingDevice::release(VertexBufferId buffer) {
    const std::uint32_t id = static_cast<std::uint32_t>(buffer);
    if (vertexBuffers_.erase(id) && streamBuffer_ == id) streamBuffer_ = 0;
}

void BatchingDevice::release(RenderToSurfaceId helper) {
    auto it = renderToSurfaces_.find(static_cast<std::uint32_t>(helper));
    if (it == renderToSurfaces_.end()) return;
    // Erasing an active helper without this would leave its target bound, the scene open and the
    // saved target's reference never given back.
    if (it->second.active) BatchingDevice::endRenderToSurface(helper);
    renderToSurfaces_.erase(it);
}

// --- frame -----------------------------------------------------------------------------------------------

void BatchingDevice::setTarget(std::uint32_t imageId) {
    if (imageId == state_.target) return;
    // Waiting quads belong to the old target, so they are drawn while state_ still names it.
    // Setting the same target again returned above and costs no flush.
    flush();
    addReference(imageId);
    dropReference(state_.target);
    state_.target = imageId;
}

Result BatchingDevice::setRenderTarget(std::uint32_t index, SurfaceId surface) {
    auto it = surfaces_.find(static_cast<std::uint32_t>(surface));
    if (index != 0 || it == surfaces_.end()) return InvalidCall;
    const Image* i = image(it->second);
    // Plain surfaces and textures created without usage::RenderTarget are refused here.
    if (!i || !i->renderTarget) return InvalidCall;
    setTarget(it->second);
    return Ok;
}

Result BatchingDevice::clear(std::uint32_t flags, ColorWord color, float, std::uint32_t) {
    constexpr std::uint32_t known = clearFlag::Target | clearFlag::ZBuffer | clearFlag::Stencil;
    if ((flags & known) == 0) return InvalidCall;
    // Earlier quads must end up beneath the clear; left in the batch, they would be drawn over the
    // cleared image.
    flush();
    // Depth and stencil do not exist here; clearing them is accepted and does nothing.
    if (flags & clearFlag::Target) clearImage(*image(state_.target), color);
    return Ok;
}

Result BatchingDevice::beginScene() {
    if (sceneOpen_) return InvalidCall;
    // Render-to-surface passes set the same flag, so a scene cannot open inside a pass.
    // drawPrimitive does not consult it.
    sceneOpen_ = true;
    return Ok;
}

// Nothing is flushed here: quads may wait beyond the end of the scene until a state change, a full
// batch, present or a readback draws them.
Result BatchingDevice::endScene() {
    if (!sceneOpen_) return InvalidCall;
    sceneOpen_ = false;
    return Ok;
}

// Shows the back buffer whatever the current target is; the flush first draws waiting quads into
// the target they were meant for.
Result BatchingDevice::present() {
    flush();
    show(*image(backBuffer_));
    return Ok;
}

// The caller's buffer must hold width x height x 4 bytes, so a 256 x 128 surface needs 131072.
Result BatchingDevice::readPixels(SurfaceId surface, std::uint8_t* bgra) {
    Image* i = surfaceImage(surface);
    if (!i || !bgra) return InvalidCall;
    if (!i->storage) {
        // A plain surface is never drawn into: it holds transparent black.
        std::memset(bgra, 0, std::size_t{i->width} * i->height * 4);
        return Ok;
    }
    // Quads still in the batch may be aimed at this very image, and without the flush they would
    // be absent from the copy.
    flush();
    readStorage(*i, bgra);
    return Ok;
}

// --- state -----------------------------------------------------------------------------------------------

Result BatchingDevice::setRenderState(RenderState state, std::uint32_t value) {
    switch (state) {
        case RenderState::AlphaBlendEnable: {
            // Anything but False counts as on. Comparing as bool avoids a flush when one true
            // value replaces another.
            const bool on = value != value::False;
            if (on != state_.blendEnable) {
                // Also needed for factors changed while blending was off: quads batched before
                // then are drawn here, before blending begins to use the new factors.
                flush();
                state_.blendEnable = on;
            }
            return Ok;
        }
        case RenderState::SrcBlend:
        case RenderState::DestBlend: {
            if (!validBlend(value)) return InvalidCall;
            std::uint32_t& slot = state == RenderState::SrcBlend ? state_.srcBlend : state_.destBlend;
            if (slot != value) {
                // Factors change no pixel while blending is off.
                if (state_.blendEnable) flush();
                slot = value;
            }
            return Ok;
        }
        default:
            return Ok;  // depth, culling, lighting and the rest change no pixel of a quad at z = 0
    }
}

Result BatchingDevice::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) {
    if (stage >= kStages) return InvalidCall;
    // Only stage 0's colour operation is drawn: later stages pass the colour through, and the stage-0 alpha
    // is always the texture's.
    if (stage != 0) return Ok;
    // The switch only checks the value and picks the field. The common end then flushes before
    // overwriting it, so waiting quads keep the old setting, and an unchanged value does not break
    // up the batch.
    std::uint32_t* slot = nullptr;
    switch (state) {
        case TextureStageState::ColorOp:
            if (!validColorOp(value)) return InvalidCall;
            slot = &state_.colorOp;
            break;
        case TextureStageState::ColorArg1:
            if (!validColorArg(value)) return InvalidCall;
            slot = &state_.colorArg1;
            break;
        case TextureStageState::ColorArg2:
            if (!validColorArg(value)) return InvalidCall;
            slot = &state_.colorArg2;
            break;
        default:
            return Ok;
    }
    if (*slot != value) {
        flush();
        *slot = value;
    }
    return Ok;
}

Result BatchingDevice::setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) {
    if (sampler >= kSamplers) return InvalidCall;
    if (sampler != 0) return Ok;  // only stage 0 samples
    // As with the stage states, the chosen field is overwritten only after a flush, and only when
    // its value differs.
    std::uint32_t* slot = nullptr;
    switch (state) {
        case SamplerState::MinFilter: slot = &state_.minFilter; break;
        case SamplerState::MagFilter: slot = &state_.magFilter; break;
        case SamplerState::AddressU:
        case SamplerState::AddressV:
            if (value < address::Wrap || value > address::MirrorOnce) return InvalidCall;
            slot = state == SamplerState::AddressU ? &state_.addressU : &state_.addressV;
            break;
        default:
            return Ok;  // no mipmaps: the mip filter has nothing to choose from
    }
    if (*slot != value) {
        flush();
        *slot = value;
    }
    return Ok;
}

Result BatchingDevice::setTexture(std::uint32_t stage, TextureId texture) {
    if (stage >= kStages) return InvalidCall;
    std::uint32_t id = 0;
    if (texture != TextureId::None) {
        auto it = textures_.find(static_cast<std::uint32_t>(texture));
        if (it == textures_.end()) return InvalidCall;
        id = it->second;
    }
    // The comparison is by image, so another handle to the bound image causes no flush. For stages
    // above 0 the handle is still checked, but nothing is bound.
    if (stage != 0 || id == state_.texture) return Ok;
    flush();
    addReference(id);
    dropReference(state_.texture);
    state_.texture = id;
    return Ok;
}

// No flush is needed, unlike for the other state: batched quads are already in clip space, so a
// new matrix touches only later ones. This lets stamps with different world matrices share one
// batch.
Result BatchingDevice::setTransform(TransformType type, const Matrix& matrix) {
    switch (type) {
        case TransformType::World:
            world_ = matrix;
            break;
        case TransformType::View:
            view_ = matrix;
            // Kept ready as a product, so a change of the world matrix alone costs one
            // multiplication at the next draw.
            viewProjection_ = multiply(view_, projection_);
            break;
        case TransformType::Projection:
            projection_ = matrix;
            viewProjection_ = multiply(view_, projection_);
            break;
        default:
            return InvalidCall;
    }
    // The full product waits for drawPrimitive, so setting several matrices in a row computes it
    // once.
    worldViewProjectionValid_ = false;
    return Ok;
}

Result BatchingDevice::setStreamSource(std::uint32_t stream, VertexBufferId buffer, std::uint32_t offset,
                                       std::uint32_t stride) {
    if (stream != 0) return InvalidCall;
    const std::uint32_t id = static_cast<std::uint32_t>(buffer);
    // None is accepted and unbinds the stream. Offset and stride are stored as given and checked
    // against the buffer only when drawing.
    if (buffer != VertexBufferId::None && vertexBuffers_.find(id) == vertexBuffers_.end()) return InvalidCall;
    streamBuffer_ = id;
    streamOffset_ = offset;
    streamStride_ = stride;
    return Ok;
}

Result BatchingDevice::setFvf(std::uint32_t fvf) {
    // Any format is stored; drawPrimitive refuses all but fvf::Brush.
    fvf_ = fvf;
    return Ok;
}

// --- drawing ---------------------------------------------------------------------------------------------

Result BatchingDevice::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
    // The one supported shape is a quad, given as a strip of two triangles over four vertices.
    if (type != PrimitiveType::TriangleStrip || primitiveCount != 2 || fvf_ != fvf::Brush) return InvalidCall;
    auto it = vertexBuffers_.find(streamBuffer_);
    if (it == vertexBuffers_.end() || streamStride_ < sizeof(Vertex)) return InvalidCall;
    const std::uint64_t first = std::uint64_t{streamOffset_} + std::uint64_t{startVertex} * streamStride_;
    // The fourth vertex must end inside the buffer. If stride and vertex were both 24 bytes,
    // startVertex 4 with offset 0 would give first = 96, a last vertex at 168 and a required size
    // of 192. The sums are 64-bit so that large offsets do not wrap around and pass.
    if (first + 3ull * streamStride_ + sizeof(Vertex) > it->second.size) return InvalidCall;

    if (!worldViewProjectionValid_) {
        worldViewProjection_ = multiply(world_, viewProjection_);
        worldViewProjectionValid_ = true;
    }
    const std::uint8_t* source = it->second.bytes.get() + first;
    // There is room for four more vertices, because the batch is flushed as soon as it reaches
    // kBatchCapacity.
    ClipVertex* out = &batch_[std::size_t{batchQuads_} * 4];
    for (int i = 0; i < 4; ++i, source += streamStride_) {
        Vertex v;
        // Copied bytewise, since a caller's offset and stride need not align the source for a
        // Vertex.
        std::memcpy(&v, source, sizeof v);
        out[i] = toClipSpace(worldViewProjection_, v);
    }
    // batchQuads_ has not been raised yet, so the vertices of a refused quad are simply
    // overwritten by the next one.
    if (const Result r = checkQuad(out); failed(r)) return r;
    ++quadsDrawn_;
    // With batching off, each accepted quad is drawn at once.
    if (++batchQuads_ == kBatchCapacity || !batching_) flush();
    return Ok;
}

// Draws with state_ as it stands, so callers must flush before they change it, never after. An
// empty batch costs nothing, which lets callers flush without checking.
void BatchingDevice::flush() {
    if (batchQuads_ == 0) return;
    drawQuads(state_, batch_.get(), batchQuads_);
    batchQuads_ = 0;
}

}  // namespace gfx
