# The web build (emscripten): the core library for WebAssembly and the programs that run in a page. Included
# from the top-level CMakeLists.txt when configured with emscripten's toolchain:
#   NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release
# (Debian's emscripten finds its JavaScript modules only through NODE_PATH.)
#
# No SDL, no libepoxy, no libmpg123: the page's canvas and WebGL2 through emscripten's html5 API, and the
# browser's MP3 decoding and audio output. stb (image and font readers) is compiled from Debian's headers.
#
# It makes three pages, each a folder of build-web: player/ (the web player: web/index.html and the program
# `tessary`), checks/ (the browser tests' checks, tests/web/checks) and bench/ (the benchmark, bench/web).

set(stb_include_dir /usr/include/stb)
if(NOT EXISTS ${stb_include_dir}/stb_image.h)
  message(FATAL_ERROR "stb headers not found in ${stb_include_dir} (Debian package libstb-dev)")
endif()

# Debian's emscripten runs its JavaScript tools on Node.js and finds their modules (acorn) only through
# NODE_PATH: every link gets it, so a plain `cmake --build build-web` works from any shell.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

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

# What every web program links with: WebGL2 only (no WebGL1 fallback, no emulation of ES 3.0's mapped buffers:
# the device does without), memory that grows, a module the page creates itself (an ES module exporting the
# factory), and the file system for the production.
set(web_link_options
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_ES6=1
  -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
  -sSTRICT_JS=1)

# The player's page: build-web/player holds everything a static host needs (index.html, its script, the
# program's .js and .wasm, the audio worklet, and Data/ once staged; see README).
set(player_dir ${CMAKE_BINARY_DIR}/player)
file(GLOB web_shell_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/*.cpp)
add_executable(tessary ${web_shell_sources})
target_compile_options(tessary PRIVATE ${TESSARY_WARNINGS} ${web_compile_options})
target_link_libraries(tessary PRIVATE tessary_core)
# The system font the demo loads (demo/FontWriter.h) is no file of the page's: it goes into the program, at
# the path the native player reads it from.
set(system_font /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf)
if(NOT EXISTS ${system_font})
  message(FATAL_ERROR "${system_font} not found (Debian package fonts-liberation)")
endif()
target_link_options(tessary PRIVATE ${web_link_options} -sEXPORT_NAME=createTessary
                                   "-sEXPORTED_FUNCTIONS=['_main','_tessaryPlay','_tessaryBegin']"
                                   "--embed-file=${system_font}@${system_font}")
set_property(TARGET tessary APPEND PROPERTY LINK_DEPENDS ${system_font})
set_target_properties(tessary PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${player_dir})
add_custom_target(tessary-page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${player_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html
          ${CMAKE_SOURCE_DIR}/web/tessary-page.js ${CMAKE_SOURCE_DIR}/web/tessary-production.js
          ${CMAKE_SOURCE_DIR}/web/tessary-audio-worklet.js ${player_dir}/)

# The browser tests' checks page: tests/web/checks (the same scene and mix as the native reference).
set(checks_dir ${CMAKE_SOURCE_DIR}/tests/web/checks)
add_executable(web-checks ${checks_dir}/WebChecks.cpp ${checks_dir}/CheckScene.cpp)
target_compile_options(web-checks PRIVATE ${TESSARY_WARNINGS} ${web_compile_options})
target_link_libraries(web-checks PRIVATE tessary_core)
target_link_options(web-checks PRIVATE ${web_link_options} -sEXPORT_NAME=createChecks
                                       "-sEXPORTED_FUNCTIONS=['_main','_webcheckPaint','_webcheckMix','_webcheckLive','_webcheckLiveStop']")
set_target_properties(web-checks PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/checks)
# The page and the scripts it loads, beside the program (copied at every build: cheap, and never stale).
add_custom_target(web-checks-page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/checks
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${checks_dir}/checks.html
          ${CMAKE_SOURCE_DIR}/web/tessary-production.js ${CMAKE_SOURCE_DIR}/web/tessary-audio-worklet.js
          ${CMAKE_BINARY_DIR}/checks/)

# The web player's benchmark page: bench/web (the same measure as the native bench_web_player).
set(bench_page_dir ${CMAKE_SOURCE_DIR}/bench/web)
add_executable(web-bench ${bench_page_dir}/BenchPage.cpp ${bench_page_dir}/RunMeasure.cpp)
target_compile_options(web-bench PRIVATE ${TESSARY_WARNINGS} ${web_compile_options})
target_include_directories(web-bench PRIVATE ${bench_page_dir})
target_link_libraries(web-bench PRIVATE tessary_core)
target_link_options(web-bench PRIVATE ${web_link_options} -sEXPORT_NAME=createBench
                                      "-sEXPORTED_FUNCTIONS=['_main','_benchRun']"
                                      "--embed-file=${system_font}@${system_font}")
set_target_properties(web-bench PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_custom_target(web-bench-page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bench
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${bench_page_dir}/bench.html
          ${CMAKE_SOURCE_DIR}/web/tessary-production.js ${CMAKE_BINARY_DIR}/bench/)
