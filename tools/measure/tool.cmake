# tessary-measure: everything but main.cpp is a library, so its tests can use the pieces. It runs the player
# over a production on the null device (gfx/NullDevice.h), as the asset builder's mix does.
set(measure_library_sources ${tool_sources})
list(FILTER measure_library_sources EXCLUDE REGEX "/main\\.cpp$")
add_library(tessary_measure STATIC ${measure_library_sources})
target_include_directories(tessary_measure PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(tessary_measure PRIVATE ${TESSARY_WARNINGS})
target_link_libraries(tessary_measure PUBLIC tessary_core tessary_assets_build)
set_property(TARGET ${tool_target} PROPERTY SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(${tool_target} PRIVATE tessary_measure)
