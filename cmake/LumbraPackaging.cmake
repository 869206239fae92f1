# `cpack` after a build: a Debian package on Linux, a zip laid out as shipped on Windows.
# scripts/package makes all of them in one go.
set(CPACK_PACKAGE_NAME lumbra)
set(CPACK_PACKAGE_VENDOR "Lumbra developers")
set(CPACK_PACKAGE_CONTACT "Lumbra developers <lumbra@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(windows_flavour win32)
  else()
    set(windows_flavour win64)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME lumbra-${PROJECT_VERSION}-${windows_flavour})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

# Two packages: lumbra (what a user runs) and lumbra-dev (what a plug-in author builds with).
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Lets dpkg-shlibdeps find the manager inside the package being made.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME lumbra)
# The manager library lies in the system's library folder: the loader's cache must know it.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
# The first line is the synopsis; CPack indents the rest.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "packer and checker for Lumbra archives, with codec plug-ins
brimforge builds Lumbra archives (pak files) from files dropped onto its
window or named in a list file, each entry stored as is or encoded by a
codec plug-in (Store, Not, Quenza). lumbra lists the plug-ins and lists,
tests and extracts archives. libLumbraReader lets other programs, games
above all, read the archives.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME lumbra-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "lumbra (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "headers and CMake package for Lumbra plug-ins and archive readers
The C headers of the Lumbra manager library, of the codec plug-in
interface and of the reader library, the static reader library, and the
CMake package (find_package(Lumbra)) with the targets Lumbra::Manager,
Lumbra::Reader, Lumbra::ReaderStatic and Lumbra::PluginSDK, for building
codec plug-ins, programs that read archives and other callers of the
manager.")

# What Debian asks of every package: its copyright, its changelog, and the reasons for the
# checks it does not meet. Only the package build installs them.
option(LUMBRA_DEBIAN_FILES "Install the files a Debian package needs in share/doc and share/lintian" OFF)
if(LUMBRA_DEBIAN_FILES)
  set(debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
  set(changelog ${CMAKE_BINARY_DIR}/debian/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
    COMMAND ${LUMBRA_GZIP} -9 -n -c ${debian_dir}/changelog > ${changelog}
    DEPENDS ${debian_dir}/changelog
    VERBATIM)
  add_custom_target(lumbra_debian_changelog ALL DEPENDS ${changelog})
  set(debian_packages lumbra lumbra-dev)
  foreach(component package IN ZIP_LISTS CPACK_COMPONENTS_ALL debian_packages)
    install(FILES ${debian_dir}/copyright ${changelog}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    if(EXISTS ${debian_dir}/${package}.lintian-overrides)
      install(FILES ${debian_dir}/${package}.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
        COMPONENT ${component})
    endif()
  endforeach()
endif()

include(CPack)
