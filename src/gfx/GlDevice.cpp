#include "gfx/GlDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gfx {

namespace {

// One shader source for every draw, specialised per stage-0 colour operation and argument choice (a handful of
// small programs, each made on first use): llvmpipe runs the fragment shader for every covered pixel, and a
// shader that computes only the operation in force is markedly faster than one that weighs all of them.
// CURRENT at stage 0 is the diffuse colour. With no texture bound a 1 x 1 opaque white texture stands in.
// Both shaders follow kGlslPrefix (the language version, and precision on ES).
const char* const kVertexShader = R"(
layout(location = 0) in vec3 position;  // clip-space x, y and w, computed on the CPU
layout(location = 1) in vec4 color;     // the colour word's bytes in memory order: b, g, r, a
layout(location = 2) in vec2 uv;
out vec4 vColor;
out vec2 vUv;
void main() {
    // y is negated: our targets keep row 0 at the top, GL's framebuffers at the bottom.
    gl_Position = vec4(position.x, -position.y, 0.0, position.z);
    vColor = color.bgra;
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

GLenum glBlendFactor(std::uint32_t value) {
    switch (value) {
        case blend::Zero: return GL_ZERO;
        case blend::One: return GL_ONE;
        case blend::SrcColor: return GL_SRC_COLOR;
        case blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case blend::SrcAlpha: return GL_SRC_ALPHA;
        case blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case blend::DestAlpha: return GL_DST_ALPHA;
        case blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case blend::DestColor: return GL_DST_COLOR;
        case blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;
    }
}

// Filters: point, or linear for everything smoother (anisotropic included). Mipmaps do not exist here.
GLint glFilter(std::uint32_t value) { return value == filter::Point ? GL_NEAREST : GL_LINEAR; }

// Mirror once is taken as clamp. WebGL2 has no border colour; there border is taken as clamp too.
GLint glAddress(std::uint32_t value) {
    switch (value) {
        case address::Mirror: return GL_MIRRORED_REPEAT;
        case address::Clamp: return GL_CLAMP_TO_EDGE;
#if TESSARY_GL_ES
        case address::Border: return GL_CLAMP_TO_EDGE;
#else
        case address::Border: return GL_CLAMP_TO_BORDER;
#endif
        case address::MirrorOnce: return GL_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

#if TESSARY_GL_ES
// Swaps the first and third byte of every pixel: BGRA to RGBA and back.
void swapRedBlue(std::uint8_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, pixels += 4) std::swap(pixels[0], pixels[2]);
}
#endif

}  // namespace

GlDevice::GlDevice(GlWindow* window) : window_(window) {}

std::unique_ptr<GlDevice> GlDevice::create(GlWindow* window, std::uint32_t backBufferWidth,
                                           std::uint32_t backBufferHeight, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    if (!glContextCurrent()) {
        why = "no current OpenGL context";
        return nullptr;
    }
#if !TESSARY_GL_ES
    if (epoxy_gl_version() < 33) {
        why = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
              std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
#endif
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
    if (!compile(vertexShader_, kGlslPrefix, kVertexShader, error)) return false;
    // The device's default stage-0 state; building it now proves the shader source on this driver.
    if (!program(pixelState(), error)) return false;

    // The batch: a streaming vertex buffer refilled at each flush, and a fixed index buffer that turns every
    // four vertices (top-left, top-right, bottom-left, bottom-right) into two triangles.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    std::vector<GLushort> indices(kBatchCapacity * 6);
    for (std::uint32_t q = 0; q < kBatchCapacity; ++q) {
        const GLushort base = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {base, static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                  static_cast<GLushort>(base + 2), static_cast<GLushort>(base + 1),
                                  static_cast<GLushort>(base + 3)};
        std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    pointAttributes(0);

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

    if (!createBackBuffer(backBufferWidth, backBufferHeight, error)) return false;

    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        *error = "OpenGL error " + std::to_string(e) + " while setting up the device";
        return false;
    }
    return true;
}

GlDevice::~GlDevice() {
    // Without the context there is nothing to give back: its objects went with it.
    if (!glContextCurrent()) return;
    forEachImage([](Image& image) {
        if (!image.storage) return;
        GlImage& i = gl(image);
        if (i.framebuffer) glDeleteFramebuffers(1, &i.framebuffer);
        if (i.texture) glDeleteTextures(1, &i.texture);
        i.framebuffer = i.texture = 0;
    });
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
    GlDeviceStats s;
    s.drawCalls = drawCalls_;
    s.bytesUploaded = bytesUploaded_;
    s.stateChanges = cache_.changes() - stateChangesAtReset_;
    s.quads = quadsDrawn() - quadsAtReset_;
    return s;
}

void GlDevice::resetStats() {
    drawCalls_ = 0;
    bytesUploaded_ = 0;
    quadsAtReset_ = quadsDrawn();
    stateChangesAtReset_ = cache_.changes();
}

// --- storage ---------------------------------------------------------------------------------------------

std::unique_ptr<BatchingDevice::ImageStorage> GlDevice::newStorage(const Image& image, const std::uint8_t* rgba) {
    auto storage = std::make_unique<GlImage>();
    glGenTextures(1, &storage->texture);
    cache_.bindTexture(storage->texture);
    // Without pixels of its own an image starts transparent black, the same on every run. Rows go up in
    // memory order: GL's row 0 is then the image's top row, our convention.
    std::vector<std::uint8_t> zeros;
    if (!rgba) zeros.assign(std::size_t{image.width} * image.height * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, rgba ? rgba : zeros.data());
    bytesUploaded_ += std::uint64_t{image.width} * image.height * 4;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        glDeleteTextures(1, &storage->texture);
        cache_.textureDeleted(storage->texture);
        return nullptr;
    }
    return storage;
}

void GlDevice::deleteStorage(Image& image) {
    GlImage& i = gl(image);
    if (i.framebuffer) {
        glDeleteFramebuffers(1, &i.framebuffer);
        cache_.framebufferDeleted(i.framebuffer);
    }
    if (i.texture) {
        glDeleteTextures(1, &i.texture);
        cache_.textureDeleted(i.texture);
    }
    i.framebuffer = i.texture = 0;
}

void GlDevice::fillStorage(Image& image, const std::uint8_t* bgra) {
    cache_.bindTexture(gl(image).texture);
    const std::size_t pixels = std::size_t{image.width} * image.height;
    bytesUploaded_ += pixels * 4;
#if TESSARY_GL_ES
    swapped_.assign(bgra, bgra + pixels * 4);
    swapRedBlue(swapped_.data(), pixels);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height),
                    GL_RGBA, GL_UNSIGNED_BYTE, swapped_.data());
#else
    (void)pixels;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height),
                    GL_BGRA, GL_UNSIGNED_BYTE, bgra);
#endif
}

GLuint GlDevice::framebufferOf(Image& image) {
    GlImage& i = gl(image);
    if (!i.framebuffer) {
        glGenFramebuffers(1, &i.framebuffer);
        cache_.bindDrawFramebuffer(i.framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, i.texture, 0);
    }
    return i.framebuffer;
}

void GlDevice::clearImage(Image& target, ColorWord color) {
    cache_.bindDrawFramebuffer(framebufferOf(target));
    cache_.clearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlDevice::show(Image& back) {
    if (!window_) {
        glFlush();
        return;
    }
    int width = 0, height = 0;
    window_->drawableSize(&width, &height);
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
    window_->swapBuffers();
}

void GlDevice::readStorage(Image& image, std::uint8_t* bgra) {
    cache_.bindReadFramebuffer(framebufferOf(image));
    // GL's row 0 is our top row (see the orientation note in the header), so no flip is needed.
#if TESSARY_GL_ES
    glReadPixels(0, 0, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), GL_RGBA,
                 GL_UNSIGNED_BYTE, bgra);
    swapRedBlue(bgra, std::size_t{image.width} * image.height);
#else
    glReadPixels(0, 0, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), GL_BGRA,
                 GL_UNSIGNED_BYTE, bgra);
#endif
}

// --- drawing ---------------------------------------------------------------------------------------------

void GlDevice::applyPixelState(const PixelState& state) {
    Image& target = *image(state.target);
    cache_.bindDrawFramebuffer(framebufferOf(target));
    cache_.viewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    Image* texture = state.texture ? image(state.texture) : nullptr;
    cache_.bindTexture(texture && texture->storage ? gl(*texture).texture : whiteTexture_);
    cache_.samplerParameter(sampler_, 0, GL_TEXTURE_MIN_FILTER, glFilter(state.minFilter));
    cache_.samplerParameter(sampler_, 1, GL_TEXTURE_MAG_FILTER, glFilter(state.magFilter));
    cache_.samplerParameter(sampler_, 2, GL_TEXTURE_WRAP_S, glAddress(state.addressU));
    cache_.samplerParameter(sampler_, 3, GL_TEXTURE_WRAP_T, glAddress(state.addressV));
    cache_.blend(state.blendEnable, glBlendFactor(state.srcBlend), glBlendFactor(state.destBlend));

    std::string error;
    cache_.useProgram(program(state, &error));
}

GLuint GlDevice::program(const PixelState& state, std::string* error) {
    const int op = opIndex(state.colorOp);
    const bool texture1 = state.colorArg1 == textureArg::Texture;
    const bool texture2 = state.colorArg2 == textureArg::Texture;
    const std::size_t key = op == 4 ? kPrograms - 1 : static_cast<std::size_t>(op * 4 + texture1 * 2 + texture2);
    if (programs_[key]) return programs_[key];

    const std::string header = std::string(kGlslPrefix) + "#define OP " + std::to_string(op) + "\n#define ARG1 " +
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

void GlDevice::pointAttributes(std::size_t firstVertex) {
    const GLsizei stride = sizeof(ClipVertex);
    const std::size_t base = firstVertex * sizeof(ClipVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base));
    // Colour words are bytes B, G, R, A in memory; the vertex shader puts them in order (WebGL2 knows no
    // GL_BGRA attributes, and one way for both keeps one shader).
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(base + offsetof(ClipVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offsetof(ClipVertex, u)));
}

void GlDevice::drawQuads(const PixelState& state, const ClipVertex* corners, std::uint32_t quads) {
    applyPixelState(state);
    // The vertices go into a ring: each batch takes the next free range, written without waiting for draws that
    // may still read earlier ranges; when the ring is full it is orphaned (fresh storage, the old one lives on
    // until its draws are done).
    const std::size_t bytes = std::size_t{quads} * 4 * sizeof(ClipVertex);
    bytesUploaded_ += bytes;
    if (ringOffset_ + bytes > kRingBytes) {
        glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
        ringOffset_ = 0;
    }
#if TESSARY_GL_ES
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringOffset_), static_cast<GLsizeiptr>(bytes), corners);
    pointAttributes(ringOffset_ / sizeof(ClipVertex));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
#else
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(ringOffset_), static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target) {
        std::memcpy(target, corners, bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr,
                                 static_cast<GLint>(ringOffset_ / sizeof(ClipVertex)));
        ++drawCalls_;
        // A long batch is handed to the rasteriser at once: llvmpipe bins a scene on this thread and rasterises
        // it on its own threads only once flushed, so flushing here overlaps the next batch's binning with
        // this one's pixels.
        if (quads >= kPipelineQuads) glFlush();
    }
#endif
    ringOffset_ += bytes;
}

}  // namespace gfx
