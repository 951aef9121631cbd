# Prints the core's sources, one a line, as the build splits them:
#   cmake -P cmake/core_sources.cmake
include(${CMAKE_CURRENT_LIST_DIR}/QuilloraFileKinds.cmake)
quillora_program_sources(core shell)
list(SORT core)
string(REPLACE ";" "\n" lines "${core}")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${lines}")
