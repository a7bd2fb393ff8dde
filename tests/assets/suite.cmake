# The asset builder's pieces (tools/assets) and the path of its program and of the repository's sources.
target_link_libraries(${suite_target} PRIVATE tessary_assets_build)
add_dependencies(${suite_target} tessary-assets)
target_compile_definitions(${suite_target} PRIVATE TESSARY_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
