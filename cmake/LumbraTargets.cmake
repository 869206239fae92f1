# Helpers shared by the library and plug-in targets.

set(LUMBRA_PLUGIN_DEF_FILE ${PROJECT_SOURCE_DIR}/plugins/common/LumbraPlugin.def)

# Restricts a shared library's exported symbols to its C functions.
#
#   lumbra_limit_exports(<target> <prefix>... DEF_FILE <file.def>)
#
# ELF: only the functions whose names start with one of the prefixes are exported (everything
# else, template instantiations included, stays local). Windows: the module-definition file is
# the one list of exports, with their fixed ordinals. It names each function with its 32-bit
# __stdcall decoration (name@bytes): the 32-bit library exports the plain names (--kill-at)
# while its import library keeps the decorated ones that __stdcall callers link against; the
# 64-bit library gets a copy without the decorations.
function(lumbra_limit_exports target)
  cmake_parse_arguments(ARG "" "DEF_FILE" "" ${ARGN})
  if(WIN32)
    if(NOT ARG_DEF_FILE)
      message(FATAL_ERROR "lumbra_limit_exports(${target}): Windows builds need a DEF_FILE")
    endif()
    _lumbra_export_by_def(${target} ${ARG_DEF_FILE})
    return()
  endif()
  set(patterns "")
  foreach(prefix IN LISTS ARG_UNPARSED_ARGUMENTS)
    string(APPEND patterns "    ${prefix}*;\n")
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  # Written only when its text changes: the script is a link dependency, and a fresh time stamp
  # on every configure would relink the library each time.
  file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global:\n${patterns}  local: *;\n};\n" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

function(_lumbra_export_by_def target def)
  # The functions stay unmarked in the code (see include/lumbra/abi.h), so the list below is
  # the only thing that exports anything.
  target_compile_definitions(${target} PRIVATE LUMBRA_EXPORTS_LISTED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_sources(${target} PRIVATE ${def})
    target_link_options(${target} PRIVATE "LINKER:--kill-at")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      # The linker's own import library would carry the undecorated names; callers declare
      # the functions __stdcall and so look for name@bytes.
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname $<TARGET_FILE_NAME:${target}>
                --output-lib $<TARGET_LINKER_FILE:${target}> --kill-at
        VERBATIM)
    endif()
  else()
    file(READ ${def} listed)
    string(REGEX REPLACE "([A-Za-z0-9_])@[0-9]+" "\\1" listed "${listed}")
    set(plain ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(GENERATE OUTPUT ${plain} CONTENT "${listed}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    target_sources(${target} PRIVATE ${plain})
  endif()
endfunction()

# A codec plug-in: the shared exports plus the codec's own sources, built as
# <bin>/LumbraManagerPlugin/<name>.dll on every target.
function(lumbra_add_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;INCLUDE_DIRS;DEFINITIONS" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${LUMBRA_PLUGIN_DIR})
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDE_DIRS})
  target_compile_definitions(${name} PRIVATE LUMBRA_BUILDING_LIBRARY ${ARG_DEFINITIONS})
  target_link_libraries(${name} PRIVATE lumbra_plugin_common)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  lumbra_limit_exports(${name} LBMP_ DEF_FILE ${LUMBRA_PLUGIN_DEF_FILE})
endfunction()
