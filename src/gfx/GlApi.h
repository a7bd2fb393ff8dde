#pragma once
// The OpenGL entry points the GL device calls, for the two APIs it runs on: OpenGL 3.3 core through libepoxy
// (native), and OpenGL ES 3.0 as WebGL2 offers it (emscripten). The device's code is one; where the two APIs
// differ (no BGRA formats, no mapped buffer ranges, no base-vertex draws and no border clamp in WebGL2) it asks
// `kGlEs` and takes the path both can run. Shaders are written once and prefixed with `kGlslPrefix`.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define TESSARY_GL_ES 1
#else
#include <epoxy/gl.h>
#define TESSARY_GL_ES 0
#endif

namespace gfx {

inline constexpr bool kGlEs = TESSARY_GL_ES != 0;

// The first lines of every shader: the language version, and on ES the precision that desktop GL always has
// (a lower default precision would change pixels).
inline constexpr const char* kGlslPrefix = kGlEs ? "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n"
                                                 : "#version 330 core\n";

}  // namespace gfx
