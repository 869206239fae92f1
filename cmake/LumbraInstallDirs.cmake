# Where `cmake --install` puts each kind of file. The programs find the manager and the plug-ins
# relative to themselves, so these are the only places that name the layout.
#
# Windows keeps the shipped layout: everything in one folder, the plug-ins in
# LumbraManagerPlugin\ beside the programs. Elsewhere the GNU layout, with the plug-ins in a
# folder of their own under the library folder (they keep their ".dll" names: the manager
# looks for "*.dll").
include(GNUInstallDirs)

# GNUInstallDirs gives the multiarch library folder only to the prefix /usr, yet CPack makes
# Debian packages for /usr from whatever prefix the tree was configured with: the multiarch
# folder for every prefix keeps `cpack -G DEB` from any tree the same package.
if(NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()

if(WIN32)
  set(LUMBRA_INSTALL_BINDIR .)
  set(LUMBRA_INSTALL_LIBDIR .)
  set(LUMBRA_INSTALL_PLUGINDIR LumbraManagerPlugin)
else()
  set(LUMBRA_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(LUMBRA_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  set(LUMBRA_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/lumbra/LumbraManagerPlugin)
endif()
set(LUMBRA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Lumbra)

# Relative paths from the programs' folder, fixed now so that the installed tree can move.
function(_lumbra_relative_from_bin out dir)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY /prefix NORMALIZE OUTPUT_VARIABLE to)
  cmake_path(ABSOLUTE_PATH LUMBRA_INSTALL_BINDIR BASE_DIRECTORY /prefix NORMALIZE
             OUTPUT_VARIABLE from)
  file(RELATIVE_PATH relative ${from} ${to})
  if(relative STREQUAL "")
    set(relative .)
  endif()
  set(${out} ${relative} PARENT_SCOPE)
endfunction()
_lumbra_relative_from_bin(LUMBRA_PLUGINDIR_FROM_BIN ${LUMBRA_INSTALL_PLUGINDIR})
_lumbra_relative_from_bin(LUMBRA_LIBDIR_FROM_BIN ${LUMBRA_INSTALL_LIBDIR})
