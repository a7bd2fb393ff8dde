# The measuring tool's pieces (tools/measure).
target_link_libraries(${suite_target} PRIVATE tessary_measure)
