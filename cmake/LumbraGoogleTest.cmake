# GoogleTest and GoogleMock for the test suites, as the targets GTest::gtest, GTest::gmock and
# GTest::gtest_main, from local files only.
#
# Native builds use Debian's packaged libraries. A cross build (the Windows trees) cannot link
# those, so it compiles Debian's googletest source package (/usr/src/googletest) with the
# cross compiler, as part of the tree.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(LUMBRA_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest sources that cross builds compile (Debian package googletest)")
if(NOT EXISTS ${LUMBRA_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${LUMBRA_GOOGLETEST_SOURCE_DIR}: install "
    "the googletest package (scripts/install-deps) or set LUMBRA_GOOGLETEST_SOURCE_DIR")
endif()
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${LUMBRA_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
  EXCLUDE_FROM_ALL SYSTEM)
# Their warnings under the project's flags are not ours to fix.
foreach(target gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
