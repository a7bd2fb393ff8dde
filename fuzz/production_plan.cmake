# The parser's own units from the asset builder, not its whole library (which would bring FluidSynth, libjpeg-turbo
# and twenty more units into the fuzz build): a unit that the parser is split into goes in this list.
target_sources(${fuzz_target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/assets/ProductionPlan.cpp
                                      ${CMAKE_SOURCE_DIR}/tools/assets/WordLines.cpp)
target_include_directories(${fuzz_target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/assets)
