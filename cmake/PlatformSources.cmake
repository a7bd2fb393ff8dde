# Which units of src/ a platform builds. Two platforms share everything from the director down to the device:
#   native  Linux: SDL2 window, events and sound, desktop OpenGL through libepoxy, MP3 decoding with libmpg123;
#           also capture, the painter and the MP3 encoder (for the tools, tests and benchmarks).
#   web     emscripten: a canvas with WebGL2, the browser's audio output and MP3 decoding.
# A web-only unit lives in a web/ folder of its subsystem (src/platform/web/, src/sound/web/, ...); the units
# that need a native library are named below. The program entries (src/app/main.cpp, src/app/web/) are not
# part of the core library.

set(TESSARY_NATIVE_ONLY_SOURCES
  src/app/                      # the SDL shell: window loop, About box, icon, events
  src/capture/                  # capture: an encoder child process
  src/paint/                    # the painter, for the authoring tools
  src/mp3encode/                # LAME, for the asset builder, tests and benchmarks (a library of its own)
  src/platform/Window.cpp
  src/platform/MessageBoxReporter.cpp
  src/platform/SystemClock.cpp  # CLOCK_MONOTONIC and nanosleep (the page's clock is web/SystemClock.cpp)
  src/gfx/SdlGlWindow.cpp
  src/gfx/GlDriver.cpp
  src/gfx/DesktopMode.cpp
  src/gfx/SoftDevice.cpp        # presents through an SDL window surface
  src/gfx/SoftDriver.cpp
  src/display/RendererChoice.cpp
  src/display/OffscreenDisplay.cpp
  src/sound/LiveOutput.cpp      # SDL2 audio
  src/sound/Mp3Decoder.cpp      # libmpg123
)

# Sets `out` to the core library's sources for `platform` (native or web).
function(tessary_core_sources platform out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/src/app/main\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/src/app/web/")
  if(platform STREQUAL "web")
    foreach(entry ${TESSARY_NATIVE_ONLY_SOURCES})
      string(REPLACE "." "\\." pattern "/${entry}")
      if(entry MATCHES "/$")
        list(FILTER sources EXCLUDE REGEX "${pattern}")
      else()
        list(FILTER sources EXCLUDE REGEX "${pattern}$")
      endif()
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "/src/mp3encode/")
    list(FILTER sources EXCLUDE REGEX "/src/[a-z]+/web/")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
