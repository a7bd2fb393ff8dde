#include "gfx/GlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/TextureFile.h"

namespace gfx {

namespace {

// One shader source for every draw, specialised per stage-0 colour operation and argument choice (a handful of
// small programs, each made on first use): llvmpipe runs the fragment shader for every covered pixel, and a
// shader that computes only the operation in force is markedly faster than one that weighs all of them.
// CURRENT at stage 0 is the diffuse colour. With no texture bound a 1 x 1 opaque white texture stands in.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;  // clip-space x, y and w, computed on the CPU
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = vec4(position.x, position.y, 0.0, position.z);
    vColor = color;
    vUv = uv;
}
)";

// Preceded by the definitions of OP (0 modulate, 1 blend by diffuse alpha, 2 select arg1, 3 select arg2,
// 4 disabled), ARG1 and ARG2 (t: texture, vColor: diffuse).
const char* const kFragmentShader = R"(
uniform sampler2D image;
in vec4 vColor;
in vec2 vUv;
out vec4 fragment;
void main() {
#if OP == 4
    fragment = vColor;
#else
    vec4 t = texture(image, vUv);
#if OP == 0
    vec3 c = ARG1.rgb * ARG2.rgb;
#elif OP == 1
    vec3 c = mix(ARG2.rgb, ARG1.rgb, vColor.a);
#elif OP == 2
    vec3 c = ARG1.rgb;
#else
    vec3 c = ARG2.rgb;
#endif
    fragment = vec4(c, t.a);
#endif
}
)";

// Index of a colour operation in the program table, and the OP value of its shader.
int opIndex(std::uint32_t op) {
    switch (op) {
        case textureOp::Modulate: return 0;
        case textureOp::BlendDiffuseAlpha: return 1;
        case textureOp::SelectArg1: return 2;
        case textureOp::SelectArg2: return 3;
        default: return 4;  // disabled
    }
}

bool compile(GLuint shader, const char* header, const char* source, std::string* error) {
    const char* sources[2] = {header, source};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("shader compilation failed: ") + log;
    return false;
}

bool validBlend(std::uint32_t value) { return value >= blend::Zero && value <= 11; }

GLenum glBlendFactor(std::uint32_t value) {
    switch (value) {
        case blend::Zero: return GL_ZERO;
        case blend::One: return GL_ONE;
        case blend::SrcColor: return GL_SRC_COLOR;
        case blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case blend::SrcAlpha: return GL_SRC_ALPHA;
        case blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return GL_DST_COLOR;
        case 10: return GL_ONE_MINUS_DST_COLOR;
        case 11: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;
    }
}

bool validColorOp(std::uint32_t op) {
    return op == textureOp::Disable || op == textureOp::SelectArg1 || op == textureOp::SelectArg2 ||
           op == textureOp::Modulate || op == textureOp::BlendDiffuseAlpha;
}

bool validColorArg(std::uint32_t arg) {
    return arg == textureArg::Diffuse || arg == textureArg::Current || arg == textureArg::Texture;
}

// Filters: point, or linear for everything smoother (anisotropic included). Mipmaps do not exist here.
GLint glFilter(std::uint32_t value) { return value == filter::Point ? GL_NEAREST : GL_LINEAR; }

// Addressing modes 1..5: wrap, mirror, clamp, border, mirror once (taken as clamp).
GLint glAddress(std::uint32_t value) {
    switch (value) {
        case 2: return GL_MIRRORED_REPEAT;
        case 3: return GL_CLAMP_TO_EDGE;
        case 4: return GL_CLAMP_TO_BORDER;
        case 5: return GL_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

constexpr std::uint32_t kStages = 8;
constexpr std::uint32_t kSamplers = 16;

}  // namespace

GlDevice::GlDevice(SDL_Window* window) : window_(window) {}

std::unique_ptr<GlDevice> GlDevice::create(SDL_Window* window, std::uint32_t backBufferWidth,
                                           std::uint32_t backBufferHeight, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    if (!SDL_GL_GetCurrentContext()) {
        why = "no current OpenGL context";
        return nullptr;
    }
    if (epoxy_gl_version() < 33) {
        why = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
              std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    if (backBufferWidth == 0 || backBufferHeight == 0) {
        why = "empty back buffer";
        return nullptr;
    }
    std::unique_ptr<GlDevice> device(new GlDevice(window));
    if (!device->initialise(backBufferWidth, backBufferHeight, &why)) return nullptr;
    return device;
}

bool GlDevice::initialise(std::uint32_t backBufferWidth, std::uint32_t backBufferHeight, std::string* error) {
    // Nothing of the context's earlier life is trusted: the cache starts empty, and the states we rely on are
    // put in place once here.
    while (glGetError() != GL_NO_ERROR) {
    }
    vertexShader_ = glCreateShader(GL_VERTEX_SHADER);
    if (!compile(vertexShader_, "", kVertexShader, error)) return false;
    // The device's default stage-0 state; building it now proves the shader source on this driver.
    if (!program(state_, error)) return false;

    // The batch: a streaming vertex buffer refilled at each flush, and a fixed index buffer that turns every
    // four vertices (top-left, top-right, bottom-left, bottom-right) into two triangles.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    std::vector<GLushort> indices(kBatchQuads * 6);
    for (std::uint32_t q = 0; q < kBatchQuads; ++q) {
        const GLushort base = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {base, static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                  static_cast<GLushort>(base + 2), static_cast<GLushort>(base + 1),
                                  static_cast<GLushort>(base + 3)};
        std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    // Colour words are bytes B, G, R, A in memory: GL_BGRA hands them to the shader as r, g, b, a.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(BatchVertex, u)));

    glGenSamplers(1, &sampler_);
    glBindSampler(0, sampler_);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

    glGenTextures(1, &whiteTexture_);
    cache_.bindTexture(whiteTexture_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    world_ = view_ = projection_ = viewProjection_ = identityMatrix();
    batch_ = std::make_unique<BatchVertex[]>(kBatchQuads * 4);

    backBuffer_ = newImage(backBufferWidth, backBufferHeight, true, true);
    if (!backBuffer_) {
        *error = "the back buffer cannot be made";
        return false;
    }
    addReference(backBuffer_);  // the device's own
    addReference(backBuffer_);  // as the current target
    state_.target = backBuffer_;

    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        *error = "OpenGL error " + std::to_string(e) + " while setting up the device";
        return false;
    }
    return true;
}

GlDevice::~GlDevice() {
    // Without the context there is nothing to give back: its objects went with it.
    if (!SDL_GL_GetCurrentContext()) return;
    for (auto& [id, image] : images_) {
        if (image.framebuffer) glDeleteFramebuffers(1, &image.framebuffer);
        if (image.texture) glDeleteTextures(1, &image.texture);
    }
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
    if (vertexShader_) glDeleteShader(vertexShader_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlDeviceStats GlDevice::stats() const {
    GlDeviceStats s = stats_;
    s.stateChanges = cache_.changes() - stateChangesAtReset_;
    return s;
}

void GlDevice::resetStats() {
    stats_ = GlDeviceStats{};
    stateChangesAtReset_ = cache_.changes();
}

// --- images and handles ----------------------------------------------------------------------------------

std::uint32_t GlDevice::newImage(std::uint32_t width, std::uint32_t height, bool renderTarget, bool onGpu,
                                const std::uint8_t* rgba) {
    Image image;
    image.width = width;
    image.height = height;
    image.renderTarget = renderTarget;
    if (onGpu) {
        glGenTextures(1, &image.texture);
        cache_.bindTexture(image.texture);
        // Without pixels of its own an image starts transparent black, the same on every run.
        std::vector<std::uint8_t> zeros;
        if (!rgba) zeros.assign(std::size_t{width} * height * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba ? rgba : zeros.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (glGetError() == GL_OUT_OF_MEMORY) {
            glDeleteTextures(1, &image.texture);
            cache_.textureDeleted(image.texture);
            return 0;
        }
    }
    const std::uint32_t id = nextImage_++;
    images_.emplace(id, image);
    return id;
}

GlDevice::Image* GlDevice::image(std::uint32_t id) {
    auto it = images_.find(id);
    return it == images_.end() ? nullptr : &it->second;
}

void GlDevice::addReference(std::uint32_t id) {
    if (Image* i = image(id)) ++i->references;
}

void GlDevice::dropReference(std::uint32_t id) {
    auto it = images_.find(id);
    if (it == images_.end() || --it->second.references > 0) return;
    Image& i = it->second;
    if (i.framebuffer) {
        glDeleteFramebuffers(1, &i.framebuffer);
        cache_.framebufferDeleted(i.framebuffer);
    }
    if (i.texture) {
        glDeleteTextures(1, &i.texture);
        cache_.textureDeleted(i.texture);
    }
    images_.erase(it);
}

GLuint GlDevice::framebufferOf(Image& i) {
    if (!i.framebuffer) {
        glGenFramebuffers(1, &i.framebuffer);
        cache_.bindDrawFramebuffer(i.framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, i.texture, 0);
    }
    return i.framebuffer;
}

GlDevice::Image* GlDevice::surfaceImage(SurfaceId surface) {
    auto it = surfaces_.find(static_cast<std::uint32_t>(surface));
    return it == surfaces_.end() ? nullptr : image(it->second);
}

Result GlDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage, Format format,
                               TextureId* out) {
    if (!out || width == 0 || height == 0 || format != Format::A8R8G8B8) return InvalidCall;
    if (width > static_cast<std::uint32_t>(maxTextureSize_) || height > static_cast<std::uint32_t>(maxTextureSize_))
        return InvalidCall;
    const std::uint32_t id = newImage(width, height, (usage & usage::RenderTarget) != 0, true);
    if (!id) return OutOfVideoMemory;
    addReference(id);
    const std::uint32_t handle = nextTexture_++;
    textures_[handle] = id;
    *out = TextureId{handle};
    return Ok;
}

Result GlDevice::createTextureFromFile(const char* path, TextureId* out) {
    if (!out) return InvalidCall;
    TextureImage file;
    if (!loadTextureFile(path, &file, nullptr)) return NotFound;
    if (file.width > static_cast<std::uint32_t>(maxTextureSize_) ||
        file.height > static_cast<std::uint32_t>(maxTextureSize_))
        return NotFound;
    // Rows go up in file order: GL's row 0 is then the image's top row, our convention.
    const std::uint32_t id = newImage(file.width, file.height, false, true, file.rgba.data());
    if (!id) return OutOfVideoMemory;
    addReference(id);
    const std::uint32_t handle = nextTexture_++;
    textures_[handle] = id;
    *out = TextureId{handle};
    return Ok;
}

Result GlDevice::fillTexture(TextureId texture, const std::uint8_t* bgra) {
    auto it = textures_.find(static_cast<std::uint32_t>(texture));
    Image* target = it == textures_.end() ? nullptr : image(it->second);
    if (!bgra || !target || !target->texture) return InvalidCall;
    flush();  // stamps already batched sample the old pixels
    cache_.bindTexture(target->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(target->width), static_cast<GLsizei>(target->height),
                    GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    return Ok;
}

Result GlDevice::createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                             SurfaceId* out) {
    if (!out || width == 0 || height == 0 || format != Format::A8R8G8B8) return InvalidCall;
    const std::uint32_t id = newImage(width, height, false, false);
    addReference(id);
    const std::uint32_t handle = nextSurface_++;
    surfaces_[handle] = id;
    *out = SurfaceId{handle};
    return Ok;
}

Result GlDevice::getSurfaceLevel(TextureId texture, std::uint32_t level, SurfaceId* out) {
    auto it = textures_.find(static_cast<std::uint32_t>(texture));
    if (!out || it == textures_.end() || level != 0) return InvalidCall;
    addReference(it->second);
    const std::uint32_t handle = nextSurface_++;
    surfaces_[handle] = it->second;
    *out = SurfaceId{handle};
    return Ok;
}

Result GlDevice::getSurfaceDesc(SurfaceId surface, SurfaceDesc* out) {
    const Image* i = surfaceImage(surface);
    if (!out || !i) return InvalidCall;
    *out = SurfaceDesc{Format::A8R8G8B8, i->width, i->height};
    return Ok;
}

Result GlDevice::getBackBuffer(SurfaceId* out) {
    if (!out) return InvalidCall;
    addReference(backBuffer_);
    const std::uint32_t handle = nextSurface_++;
    surfaces_[handle] = backBuffer_;
    *out = SurfaceId{handle};
    return Ok;
}

Result GlDevice::createVertexBuffer(std::uint32_t bytes, std::uint32_t, std::uint32_t, VertexBufferId* out) {
    if (!out || bytes == 0) return InvalidCall;
    VertexBuffer buffer;
    buffer.bytes = std::make_unique<std::uint8_t[]>(bytes);  // zeroed
    buffer.size = bytes;
    const std::uint32_t handle = nextVertexBuffer_++;
    vertexBuffers_.emplace(handle, std::move(buffer));
    *out = VertexBufferId{handle};
    return Ok;
}

Result GlDevice::lock(VertexBufferId buffer, void** data) {
    auto it = vertexBuffers_.find(static_cast<std::uint32_t>(buffer));
    if (!data || it == vertexBuffers_.end()) return InvalidCall;
    ++it->second.locks;
    *data = it->second.bytes.get();
    return Ok;
}

Result GlDevice::unlock(VertexBufferId buffer) {
    auto it = vertexBuffers_.find(static_cast<std::uint32_t>(buffer));
    if (it == vertexBuffers_.end() || it->second.locks == 0) return InvalidCall;
    --it->second.locks;
    return Ok;
}

Result GlDevice::createRenderToSurface(std::uint32_t width, std::uint32_t height, Format format, bool, Format,
                                       RenderToSurfaceId* out) {
    if (!out || width == 0 || height == 0 || format != Format::A8R8G8B8) return InvalidCall;
    const std::uint32_t handle = nextHelper_++;
    renderToSurfaces_[handle] = RenderToSurface{width, height, false, 0};
    *out = RenderToSurfaceId{handle};
    return Ok;
}

Result GlDevice::beginRenderToSurface(RenderToSurfaceId helper, SurfaceId surface) {
    auto it = renderToSurfaces_.find(static_cast<std::uint32_t>(helper));
    auto target = surfaces_.find(static_cast<std::uint32_t>(surface));
    if (it == renderToSurfaces_.end() || target == surfaces_.end()) return InvalidCall;
    const Image* i = image(target->second);
    // The pass opens a scene of its own, so it cannot start inside another one.
    if (!i || !i->renderTarget || it->second.active || sceneOpen_) return InvalidCall;
    it->second.savedTarget = state_.target;
    addReference(state_.target);
    setTarget(target->second);
    it->second.active = true;
    sceneOpen_ = true;
    return Ok;
}

Result GlDevice::endRenderToSurface(RenderToSurfaceId helper) {
    auto it = renderToSurfaces_.find(static_cast<std::uint32_t>(helper));
    if (it == renderToSurfaces_.end() || !it->second.active) return InvalidCall;
    RenderToSurface& pass = it->second;
    setTarget(pass.savedTarget);  // alive: the pass holds a reference to it
    dropReference(pass.savedTarget);
    pass.active = false;
    pass.savedTarget = 0;
    sceneOpen_ = false;
    return Ok;
}

void GlDevice::release(TextureId texture) {
    auto it = textures_.find(static_cast<std::uint32_t>(texture));
    if (it == textures_.end()) return;
    const std::uint32_t id = it->second;
    textures_.erase(it);
    dropReference(id);
}

void GlDevice::release(SurfaceId surface) {
    auto it = surfaces_.find(static_cast<std::uint32_t>(surface));
    if (it == surfaces_.end()) return;
    const std::uint32_t id = it->second;
    surfaces_.erase(it);
    dropReference(id);
}

void GlDevice::release(VertexBufferId buffer) {
    const std::uint32_t id = static_cast<std::uint32_t>(buffer);
    if (vertexBuffers_.erase(id) && streamBuffer_ == id) streamBuffer_ = 0;
}

void GlDevice::release(RenderToSurfaceId helper) {
    auto it = renderToSurfaces_.find(static_cast<std::uint32_t>(helper));
    if (it == renderToSurfaces_.end()) return;
    if (it->second.active) endRenderToSurface(helper);
    renderToSurfaces_.erase(it);
}

// --- frame -----------------------------------------------------------------------------------------------

void GlDevice::setTarget(std::uint32_t imageId) {
    if (imageId == state_.target) return;
    flush();
    addReference(imageId);
    dropReference(state_.target);
    state_.target = imageId;
}

Result GlDevice::setRenderTarget(std::uint32_t index, SurfaceId surface) {
    auto it = surfaces_.find(static_cast<std::uint32_t>(surface));
    if (index != 0 || it == surfaces_.end()) return InvalidCall;
    const Image* i = image(it->second);
    if (!i || !i->renderTarget) return InvalidCall;
    setTarget(it->second);
    return Ok;
}

Result GlDevice::clear(std::uint32_t flags, ColorWord color, float, std::uint32_t) {
    constexpr std::uint32_t known = clearFlag::Target | clearFlag::ZBuffer | clearFlag::Stencil;
    if ((flags & known) == 0) return InvalidCall;
    flush();
    // Depth and stencil do not exist here; clearing them is accepted and does nothing.
    if (flags & clearFlag::Target) {
        Image& target = *image(state_.target);
        cache_.bindDrawFramebuffer(framebufferOf(target));
        cache_.clearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                          static_cast<float>(color >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return Ok;
}

Result GlDevice::beginScene() {
    if (sceneOpen_) return InvalidCall;
    sceneOpen_ = true;
    return Ok;
}

Result GlDevice::endScene() {
    if (!sceneOpen_) return InvalidCall;
    sceneOpen_ = false;
    return Ok;
}

Result GlDevice::present() {
    flush();
    if (!window_) {
        glFlush();
        return Ok;
    }
    Image& back = *image(backBuffer_);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    // Scaled to fit with the aspect kept; the bars stay black.
    const double scale = std::min(static_cast<double>(width) / back.width, static_cast<double>(height) / back.height);
    const int w = static_cast<int>(back.width * scale + 0.5);
    const int h = static_cast<int>(back.height * scale + 0.5);
    const int x = (width - w) / 2;
    const int y = (height - h) / 2;
    cache_.bindReadFramebuffer(framebufferOf(back));
    cache_.bindDrawFramebuffer(0);
    cache_.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Our row 0 is the top; the window's is the bottom: the destination rectangle is upside down.
    const bool exact = w == static_cast<int>(back.width) && h == static_cast<int>(back.height);
    glBlitFramebuffer(0, 0, static_cast<GLint>(back.width), static_cast<GLint>(back.height), x, y + h, x + w, y,
                      GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    return Ok;
}

Result GlDevice::readPixels(SurfaceId surface, std::uint8_t* bgra) {
    Image* i = surfaceImage(surface);
    if (!i || !bgra) return InvalidCall;
    if (!i->texture) {
        // A plain surface is never drawn into: it holds transparent black.
        std::memset(bgra, 0, std::size_t{i->width} * i->height * 4);
        return Ok;
    }
    flush();
    cache_.bindReadFramebuffer(framebufferOf(*i));
    // GL's row 0 is our top row (see the orientation note in the header), so no flip is needed.
    glReadPixels(0, 0, static_cast<GLsizei>(i->width), static_cast<GLsizei>(i->height), GL_BGRA, GL_UNSIGNED_BYTE,
                 bgra);
    return Ok;
}

// --- state -----------------------------------------------------------------------------------------------

Result GlDevice::setRenderState(RenderState state, std::uint32_t value) {
    switch (state) {
        case RenderState::AlphaBlendEnable: {
            const bool on = value != value::False;
            if (on != state_.blendEnable) {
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
            otherRenderStates_[static_cast<std::uint32_t>(state)] = value;
            return Ok;
    }
}

Result GlDevice::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) {
    if (stage >= kStages) return InvalidCall;
    // Only stage 0's colour operation is emulated: later stages pass the colour through, and the stage-0 alpha
    // is always the texture's.
    if (stage != 0) return Ok;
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

Result GlDevice::setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) {
    if (sampler >= kSamplers) return InvalidCall;
    if (sampler != 0) return Ok;  // only stage 0 samples
    std::uint32_t* slot = nullptr;
    switch (state) {
        case SamplerState::MinFilter: slot = &state_.minFilter; break;
        case SamplerState::MagFilter: slot = &state_.magFilter; break;
        case SamplerState::AddressU:
        case SamplerState::AddressV:
            if (value < 1 || value > 5) return InvalidCall;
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

Result GlDevice::setTexture(std::uint32_t stage, TextureId texture) {
    if (stage >= kStages) return InvalidCall;
    std::uint32_t id = 0;
    if (texture != TextureId::None) {
        auto it = textures_.find(static_cast<std::uint32_t>(texture));
        if (it == textures_.end()) return InvalidCall;
        id = it->second;
    }
    if (stage != 0 || id == state_.texture) return Ok;
    flush();
    addReference(id);
    dropReference(state_.texture);
    state_.texture = id;
    return Ok;
}

Result GlDevice::setTransform(TransformType type, const Matrix& matrix) {
    switch (type) {
        case TransformType::World:
            world_ = matrix;
            break;
        case TransformType::View:
            view_ = matrix;
            viewProjection_ = multiply(view_, projection_);
            break;
        case TransformType::Projection:
            projection_ = matrix;
            viewProjection_ = multiply(view_, projection_);
            break;
        default:
            return InvalidCall;
    }
    worldViewProjectionValid_ = false;
    return Ok;
}

Result GlDevice::setStreamSource(std::uint32_t stream, VertexBufferId buffer, std::uint32_t offset,
                                 std::uint32_t stride) {
    if (stream != 0) return InvalidCall;
    const std::uint32_t id = static_cast<std::uint32_t>(buffer);
    if (buffer != VertexBufferId::None && vertexBuffers_.find(id) == vertexBuffers_.end()) return InvalidCall;
    streamBuffer_ = id;
    streamOffset_ = offset;
    streamStride_ = stride;
    return Ok;
}

Result GlDevice::setFvf(std::uint32_t fvf) {
    fvf_ = fvf;
    return Ok;
}

// --- drawing ---------------------------------------------------------------------------------------------

Result GlDevice::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
    if (type != PrimitiveType::TriangleStrip || primitiveCount != 2 || fvf_ != fvf::Brush) return InvalidCall;
    auto it = vertexBuffers_.find(streamBuffer_);
    if (it == vertexBuffers_.end() || streamStride_ < sizeof(Vertex)) return InvalidCall;
    const std::uint64_t first = std::uint64_t{streamOffset_} + std::uint64_t{startVertex} * streamStride_;
    if (first + 3ull * streamStride_ + sizeof(Vertex) > it->second.size) return InvalidCall;

    if (!worldViewProjectionValid_) {
        worldViewProjection_ = multiply(world_, viewProjection_);
        worldViewProjectionValid_ = true;
    }
    const float(*m)[4] = worldViewProjection_.m;
    const std::uint8_t* source = it->second.bytes.get() + first;
    BatchVertex* out = &batch_[std::size_t{batchQuads_} * 4];
    for (int i = 0; i < 4; ++i, source += streamStride_) {
        Vertex v;
        std::memcpy(&v, source, sizeof v);
        // Clip-space y is negated: our targets keep row 0 at the top, GL's framebuffers at the bottom.
        out[i].x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0];
        out[i].y = -(v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1]);
        out[i].w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3];
        out[i].color = v.diffuse;
        out[i].u = v.tu0;
        out[i].v = v.tv0;
    }
    ++stats_.quads;
    if (++batchQuads_ == kBatchQuads || !batching_) drawBatch();
    return Ok;
}

void GlDevice::flush() {
    if (batchQuads_ > 0) drawBatch();
}

void GlDevice::applyPixelState() {
    Image& target = *image(state_.target);
    cache_.bindDrawFramebuffer(framebufferOf(target));
    cache_.viewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    const Image* texture = state_.texture ? image(state_.texture) : nullptr;
    cache_.bindTexture(texture ? texture->texture : whiteTexture_);
    cache_.samplerParameter(sampler_, 0, GL_TEXTURE_MIN_FILTER, glFilter(state_.minFilter));
    cache_.samplerParameter(sampler_, 1, GL_TEXTURE_MAG_FILTER, glFilter(state_.magFilter));
    cache_.samplerParameter(sampler_, 2, GL_TEXTURE_WRAP_S, glAddress(state_.addressU));
    cache_.samplerParameter(sampler_, 3, GL_TEXTURE_WRAP_T, glAddress(state_.addressV));
    cache_.blend(state_.blendEnable, glBlendFactor(state_.srcBlend), glBlendFactor(state_.destBlend));

    std::string error;
    cache_.useProgram(program(state_, &error));
}

GLuint GlDevice::program(const PixelState& state, std::string* error) {
    const int op = opIndex(state.colorOp);
    const bool texture1 = state.colorArg1 == textureArg::Texture;
    const bool texture2 = state.colorArg2 == textureArg::Texture;
    const std::size_t key = op == 4 ? kPrograms - 1 : static_cast<std::size_t>(op * 4 + texture1 * 2 + texture2);
    if (programs_[key]) return programs_[key];

    const std::string header = "#version 330 core\n#define OP " + std::to_string(op) + "\n#define ARG1 " +
                               (texture1 ? "t" : "vColor") + "\n#define ARG2 " + (texture2 ? "t" : "vColor") + "\n";
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    GLuint made = 0;
    if (compile(fragment, header.c_str(), kFragmentShader, error)) {
        made = glCreateProgram();
        glAttachShader(made, vertexShader_);
        glAttachShader(made, fragment);
        glLinkProgram(made);
        GLint linked = GL_FALSE;
        glGetProgramiv(made, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            char log[1024] = {};
            glGetProgramInfoLog(made, sizeof log, nullptr, log);
            *error = std::string("shader link failed: ") + log;
            glDeleteProgram(made);
            made = 0;
        }
    }
    glDeleteShader(fragment);
    if (!made) return programs_[0];  // cannot happen once the first program was built; draw something sane
    cache_.useProgram(made);
    glUniform1i(glGetUniformLocation(made, "image"), 0);
    programs_[key] = made;
    return made;
}

void GlDevice::drawBatch() {
    applyPixelState();
    // The vertices go into a ring: each batch takes the next free range, mapped without waiting for draws that
    // may still read earlier ranges; when the ring is full it is orphaned (fresh storage, the old one lives on
    // until its draws are done).
    const std::size_t bytes = std::size_t{batchQuads_} * 4 * sizeof(BatchVertex);
    if (ringOffset_ + bytes > kRingBytes) {
        glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
        ringOffset_ = 0;
    }
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringOffset_), static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target) {
        std::memcpy(target, batch_.get(), bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(batchQuads_ * 6), GL_UNSIGNED_SHORT, nullptr,
                                 static_cast<GLint>(ringOffset_ / sizeof(BatchVertex)));
        ++stats_.drawCalls;
        // A long batch is handed to the rasteriser at once: llvmpipe bins a scene on this thread and rasterises
        // it on its own threads only once flushed, so flushing here overlaps the next batch's binning with
        // this one's pixels.
        if (batchQuads_ >= kPipelineQuads) glFlush();
    }
    ringOffset_ += bytes;
    batchQuads_ = 0;
}

}  // namespace gfx
