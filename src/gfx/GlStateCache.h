#pragma once
// The GL state the device touches, cached so that a call reaches GL only when its value really changes, and
// counted so that benchmarks can tell how much state traffic a frame makes. Everything here assumes one context,
// current on the calling thread, and that no other code changes these states behind the cache's back (after
// such code, call `forget`).

#include "gfx/GlApi.h"

#include <cstdint>

namespace gfx {

class GlStateCache {
public:
    void bindDrawFramebuffer(GLuint framebuffer);
    void bindReadFramebuffer(GLuint framebuffer);
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void bindTexture(GLuint texture);  // GL_TEXTURE_2D on unit 0
    void useProgram(GLuint program);
    void blend(bool enable, GLenum source, GLenum destination);
    void clearColor(float r, float g, float b, float a);
    void samplerParameter(GLuint sampler, int slot, GLenum parameter, GLint value);  // slot: 0..3

    // A deleted object is unbound by GL itself: keep the cache in step.
    void textureDeleted(GLuint texture);
    void framebufferDeleted(GLuint framebuffer);
    // Nothing known any more: the next call of every kind reaches GL.
    void forget();

    std::uint64_t changes() const { return changes_; }

private:
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;
    GLuint drawFramebuffer_ = kUnknown;
    GLuint readFramebuffer_ = kUnknown;
    GLint viewport_[4] = {-1, -1, -1, -1};
    GLuint texture_ = kUnknown;
    GLuint program_ = kUnknown;
    int blendEnabled_ = -1;
    GLenum blendSource_ = kUnknown;
    GLenum blendDestination_ = kUnknown;
    float clearColor_[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    GLint samplerValues_[4] = {-1, -1, -1, -1};
    std::uint64_t changes_ = 0;
};

}  // namespace gfx
