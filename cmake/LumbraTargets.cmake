# Helpers shared by the library and plug-in targets.

# Restricts a shared library's exported symbols to the C functions whose names start with one
# of the given prefixes (everything else, template instantiations included, stays local).
function(lumbra_limit_exports target)
  if(WIN32)
    return()
  endif()
  set(patterns "")
  foreach(prefix IN LISTS ARGN)
    string(APPEND patterns "    ${prefix}*;\n")
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  file(WRITE ${script} "{\n  global:\n${patterns}  local: *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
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
  lumbra_limit_exports(${name} LBMP_)
endfunction()
