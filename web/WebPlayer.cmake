# The web build (emscripten): the core library for WebAssembly and the programs that run in a page. Included
# from the top-level CMakeLists.txt when configured with emscripten's toolchain:
#   NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release
# (Debian's emscripten finds its JavaScript modules only through NODE_PATH.)
#
# No SDL, no libepoxy, no libmpg123: the page's canvas and WebGL2 through emscripten's html5 API, and the
# browser's MP3 decoding and audio output. stb (image and font readers) is compiled from Debian's headers.

set(stb_include_dir /usr/include/stb)
if(NOT EXISTS ${stb_include_dir}/stb_image.h)
  message(FATAL_ERROR "stb headers not found in ${stb_include_dir} (Debian package libstb-dev)")
endif()

# SIMD128 lets the compiler vectorise the portable loops; the rest is plain -O3 (the Release flags).
set(web_compile_options -msimd128)

tessary_core_sources(web core_sources)
add_library(tessary_core STATIC ${core_sources} ${CMAKE_CURRENT_LIST_DIR}/StbLibrary.cpp)
target_include_directories(tessary_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(tessary_core SYSTEM PUBLIC ${stb_include_dir})
target_compile_options(tessary_core PRIVATE ${TESSARY_WARNINGS} ${web_compile_options})
target_compile_definitions(tessary_core PUBLIC TESSARY_SOURCE_ROOT="${CMAKE_SOURCE_DIR}/src/"
                                               TESSARY_VERSION="${PROJECT_VERSION}")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/StbLibrary.cpp PROPERTIES COMPILE_OPTIONS "-w")
