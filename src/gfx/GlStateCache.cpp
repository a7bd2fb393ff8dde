/*
 * Each setter compares its arguments with the remembered values, returns on a match, and otherwise
 * calls GL, stores the new values and adds to changes_. The starting values stand for "unknown",
 * so that the first call gets through. Deletions and forget() put values back to unknown.
 */
#include "gfx/GlStateCache.h"

namespace gfx {

void GlStateCache::bindDrawFramebuffer(GLuint framebuffer) {
    if (drawFramebuffer_ == framebuffer) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    drawFramebuffer_ = framebuffer;
    ++changes_;
}

void GlStateCache::bindReadFramebuffer(GLuint framebuffer) {
    if (readFramebuffer_ == framebuffer) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    readFramebuffer_ = framebuffer;
    ++changes_;
}

void GlStateCache::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // The initial width of -1 matches no legal viewport, so the first call always reaches GL.
    if (viewport_[0] == x && viewport_[1] == y && viewport_[2] == width && viewport_[3] == height) return;
    glViewport(x, y, width, height);
    viewport_[0] = x;
    viewport_[1] = y;
    viewport_[2] = width;
    viewport_[3] = height;
    ++changes_;
}

void GlStateCache::bindTexture(GLuint texture) {
    if (texture_ == texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    texture_ = texture;
    ++changes_;
}

void GlStateCache::useProgram(GLuint program) {
    if (program_ == program) return;
    glUseProgram(program);
    program_ = program;
    ++changes_;
}

// The switch and the factors are cached and counted apart. From unknown, on, off and on again with
// the same factors counts 4: three switches and one glBlendFunc.
void GlStateCache::blend(bool enable, GLenum source, GLenum destination) {
    const int on = enable ? 1 : 0;
    if (blendEnabled_ != on) {
        if (enable) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        blendEnabled_ = on;
        ++changes_;
    }
    // Factors only matter while blending is on; leaving them stale while it is off saves calls.
    if (enable && (blendSource_ != source || blendDestination_ != destination)) {
        glBlendFunc(source, destination);
        blendSource_ = source;
        blendDestination_ = destination;
        ++changes_;
    }
}

void GlStateCache::clearColor(float r, float g, float b, float a) {
    if (clearColor_[0] == r && clearColor_[1] == g && clearColor_[2] == b && clearColor_[3] == a) return;
    glClearColor(r, g, b, a);
    clearColor_[0] = r;
    clearColor_[1] = g;
    clearColor_[2] = b;
    clearColor_[3] = a;
    ++changes_;
}

// Values are remembered by slot alone, so a slot must always stand for the same sampler and
// parameter. The slot is not range-checked.
void GlStateCache::samplerParameter(GLuint sampler, int slot, GLenum parameter, GLint value) {
    if (samplerValues_[slot] == value) return;
    glSamplerParameteri(sampler, parameter, value);
    samplerValues_[slot] = value;
    ++changes_;
}

// GL may give a deleted name to a new texture. If 7 stayed cached, binding a new texture 7 would
// be skipped.
void GlStateCache::textureDeleted(GLuint texture) {
    if (texture_ == texture) texture_ = kUnknown;
}

void GlStateCache::framebufferDeleted(GLuint framebuffer) {
    if (drawFramebuffer_ == framebuffer) drawFramebuffer_ = kUnknown;
    if (readFramebuffer_ == framebuffer) readFramebuffer_ = kUnknown;
}

void GlStateCache::forget() {
    // The assignment below resets every member, so the running count is carried across it.
    const std::uint64_t kept = changes_;
    *this = GlStateCache{};
    changes_ = kept;
}

}  // namespace gfx
