# The archive reader of `lumbra` on arbitrary files. The fuzz target links the reader as a
# library of its own, built here with the fuzzer's coverage and the sanitizers (the program's
# copy of the library stays uninstrumented).
get_target_property(lumbra_reader_sources lumbra_archive SOURCES)
get_target_property(lumbra_reader_dir lumbra_archive SOURCE_DIR)
list(TRANSFORM lumbra_reader_sources PREPEND ${lumbra_reader_dir}/)
add_library(lumbra_archive_fuzzing STATIC ${lumbra_reader_sources})
target_include_directories(lumbra_archive_fuzzing PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(lumbra_archive_fuzzing PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
target_link_libraries(lumbra_archive_fuzzing PUBLIC lumbra_common)

lumbra_add_fuzzer(lumbra_archive_reader ${CMAKE_CURRENT_SOURCE_DIR}/lumbra_archive_reader.cpp)
target_link_libraries(fuzz_lumbra_archive_reader PRIVATE lumbra_archive_fuzzing)
