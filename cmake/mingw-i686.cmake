# 32-bit Windows: the shipped deliverables. They cannot run on the build machines, so this
# tree has no tests; scripts/check-windows-exports reads its export tables instead.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(LUMBRA_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
