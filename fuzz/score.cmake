# The score parser's own units from the asset builder, not its whole library (see production_plan.cmake).
target_sources(${fuzz_target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/assets/Score.cpp
                                      ${CMAKE_SOURCE_DIR}/tools/assets/WordLines.cpp)
target_include_directories(${fuzz_target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/assets)
