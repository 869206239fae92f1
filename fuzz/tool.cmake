# The packing tool's readers of user files: list files and settings files. Their sources are
# built into each target with the fuzzer's coverage; the platform layer stays uninstrumented.
set(brimforge_text_sources
  ${PROJECT_SOURCE_DIR}/tool/settings/integer_text.cpp
  ${PROJECT_SOURCE_DIR}/tool/settings/text_compare.cpp
  ${PROJECT_SOURCE_DIR}/tool/settings/text_file.cpp)

lumbra_add_fuzzer(brimforge_list_file
  ${CMAKE_CURRENT_SOURCE_DIR}/brimforge_list_file.cpp
  ${PROJECT_SOURCE_DIR}/tool/settings/list_file.cpp
  ${brimforge_text_sources})
target_link_libraries(fuzz_brimforge_list_file PRIVATE lumbra_common lumbra_platform)

lumbra_add_fuzzer(brimforge_ini_file
  ${CMAKE_CURRENT_SOURCE_DIR}/brimforge_ini_file.cpp
  ${PROJECT_SOURCE_DIR}/tool/settings/config.cpp
  ${PROJECT_SOURCE_DIR}/tool/settings/ini_file.cpp
  ${brimforge_text_sources})
target_link_libraries(fuzz_brimforge_ini_file PRIVATE lumbra_common lumbra_platform)
