# tessary-assets: everything but main.cpp is a library, so the asset tests can use its pieces too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
set(assets_library_sources ${tool_sources})
list(FILTER assets_library_sources EXCLUDE REGEX "/main\\.cpp$")
add_library(tessary_assets_build STATIC ${assets_library_sources})
target_include_directories(tessary_assets_build PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(tessary_assets_build PRIVATE ${TESSARY_WARNINGS})
target_link_libraries(tessary_assets_build PUBLIC tessary_core tessary_mp3encode PkgConfig::FLUIDSYNTH
                                                  PkgConfig::TURBOJPEG
                                                  PkgConfig::EBUR128)
set_property(TARGET ${tool_target} PROPERTY SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(${tool_target} PRIVATE tessary_assets_build)
target_compile_definitions(${tool_target} PRIVATE TESSARY_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
