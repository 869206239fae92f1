# 64-bit Windows: the same code as the shipped files, built so that the test suites run under
# wine (see scripts/wine-run, which ctest uses to start every Windows program).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(LUMBRA_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
get_filename_component(LUMBRA_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMBRA_SOURCE_ROOT}/scripts/wine-run)
