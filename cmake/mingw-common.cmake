# Shared by the mingw-w64 toolchain files; they set LUMBRA_MINGW_TRIPLET and include this.
#
# The posix thread model gives the C++ library its std::mutex (GoogleTest needs it on Windows);
# linking everything statically, its libwinpthread and the C and C++ runtimes included, leaves
# the programs and libraries depending on system DLLs only, as the shipped files must.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${LUMBRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMBRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMBRA_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${LUMBRA_MINGW_TRIPLET}-dlltool)
set(CMAKE_OBJDUMP ${LUMBRA_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${LUMBRA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
  # Shipped files carry no symbol tables.
  set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
  set(CMAKE_${kind}_LINKER_FLAGS_MINSIZEREL_INIT "-s")
endforeach()
