# What `cmake --install` puts where (the folders come from LumbraInstallDirs.cmake).
#
# Component Runtime is what a user runs: the programs, the manager, the plug-ins and, outside
# Windows, the desktop files and man pages. Component Development is what a plug-in author or
# another caller of the manager builds against: the headers and the CMake package. The Windows
# zips hold the runtime only, laid out as shipped.

set(LUMBRA_CODEC_PLUGINS PlainEncode InvertEncode)
if(TARGET QuenzaEncode)
  list(APPEND LUMBRA_CODEC_PLUGINS QuenzaEncode)
endif()

if(NOT WIN32)
  # Installed programs find the manager relative to themselves, wherever the tree is put.
  set_target_properties(brimforge lumbra PROPERTIES
    INSTALL_RPATH "$ORIGIN/${LUMBRA_LIBDIR_FROM_BIN}")
endif()

install(TARGETS brimforge lumbra
  RUNTIME DESTINATION ${LUMBRA_INSTALL_BINDIR} COMPONENT Runtime)
install(TARGETS LumbraManager EXPORT LumbraTargets
  RUNTIME DESTINATION ${LUMBRA_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${LUMBRA_INSTALL_LIBDIR} COMPONENT Runtime
    NAMELINK_COMPONENT Development
  # The Windows import library is for callers that link the manager; the shipped layout has none.
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development EXCLUDE_FROM_ALL)
# The reader library: the shared one beside the manager (and in the Windows zips), the static
# one for games that link it into themselves.
install(TARGETS LumbraReader EXPORT LumbraTargets
  RUNTIME DESTINATION ${LUMBRA_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${LUMBRA_INSTALL_LIBDIR} COMPONENT Runtime
    NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development EXCLUDE_FROM_ALL)
install(TARGETS ${LUMBRA_CODEC_PLUGINS}
  LIBRARY DESTINATION ${LUMBRA_INSTALL_PLUGINDIR} COMPONENT Runtime)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/readme.txt
    DESTINATION . COMPONENT Runtime)
  return()
endif()

# Desktop integration: the window's entry and icon, and the archive type, known by its magic.
set(desktop_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
install(FILES ${desktop_dir}/brimforge.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
install(FILES ${desktop_dir}/brimforge.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Runtime)
install(FILES ${desktop_dir}/lumbra-archive.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT Runtime)

# Man pages, compressed as the system keeps them where gzip is at hand; man reads them plain too.
find_program(LUMBRA_GZIP gzip)
set(man_pages)
foreach(page brimforge.1 lumbra.1)
  if(NOT LUMBRA_GZIP)
    list(APPEND man_pages ${desktop_dir}/man/${page})
    continue()
  endif()
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${LUMBRA_GZIP} -9 -n -c ${desktop_dir}/man/${page} > ${compressed}
    DEPENDS ${desktop_dir}/man/${page}
    VERBATIM)
  list(APPEND man_pages ${compressed})
endforeach()
add_custom_target(lumbra_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)

# The headers and the CMake package: find_package(Lumbra) gives Lumbra::Manager (callers of the
# manager), Lumbra::Reader and Lumbra::ReaderStatic (programs that read archives) and
# Lumbra::PluginSDK with lumbra_add_codec_plugin() (plug-in authors).
set_target_properties(LumbraManager PROPERTIES EXPORT_NAME Manager)
target_include_directories(LumbraManager INTERFACE
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(LumbraReader PROPERTIES EXPORT_NAME Reader)
set_target_properties(LumbraReaderStatic PROPERTIES EXPORT_NAME ReaderStatic)
foreach(reader LumbraReader LumbraReaderStatic)
  target_include_directories(${reader} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
install(TARGETS LumbraReaderStatic EXPORT LumbraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
add_library(lumbra_plugin_sdk INTERFACE)
set_target_properties(lumbra_plugin_sdk PROPERTIES EXPORT_NAME PluginSDK)
target_include_directories(lumbra_plugin_sdk INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# The LBMP_ functions are exported by the plug-in being built.
target_compile_definitions(lumbra_plugin_sdk INTERFACE LUMBRA_BUILDING_LIBRARY)
install(TARGETS lumbra_plugin_sdk EXPORT LumbraTargets)

install(FILES
    ${PROJECT_SOURCE_DIR}/include/lumbra/abi.h
    ${PROJECT_SOURCE_DIR}/include/lumbra/manager.h
    ${PROJECT_SOURCE_DIR}/include/lumbra/plugin.h
    ${PROJECT_SOURCE_DIR}/include/lumbra/reader.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumbra COMPONENT Development)

include(CMakePackageConfigHelpers)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/LumbraConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/LumbraConfig.cmake
  INSTALL_DESTINATION ${LUMBRA_INSTALL_CMAKEDIR}
  PATH_VARS LUMBRA_INSTALL_PLUGINDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LumbraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(EXPORT LumbraTargets NAMESPACE Lumbra:: DESTINATION ${LUMBRA_INSTALL_CMAKEDIR}
  COMPONENT Development)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/LumbraConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/LumbraConfigVersion.cmake
  DESTINATION ${LUMBRA_INSTALL_CMAKEDIR} COMPONENT Development)
