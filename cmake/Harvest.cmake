# harvest_library(name DIRS d... [EXCLUDE path...]): a static library of every .cpp under the dirs.
function(harvest_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${ex}")
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# Every .cpp file under tests/ goes into one test program, harvest_tests;
# adding a test file is all it takes. Starting a sanitized program costs about
# a second, so it runs as shards (GoogleTest's own sharding), each one process
# running its share of the tests in turn: one start per shard, not per test.
# The harness resets the process state between tests. One program, not one per
# folder: the project's code is linked (and stored) once.
# HARVEST_TEST_FILES_PER_SHARD sets the split (one shard for every that many
# test files).
set(HARVEST_TEST_FILES_PER_SHARD 8 CACHE STRING "Test files per ctest shard of the test program")
function(harvest_tests root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp)
  set(tname harvest_tests)
  add_executable(${tname} ${sources})
  target_link_libraries(${tname} PRIVATE client service platform_testing GTest::gtest_main)
  # Nearly every test file starts with the same heavy headers; parsing them
  # once per build instead of once per file is most of the test build's time.
  target_precompile_headers(${tname} PRIVATE
    <functional> <map> <memory> <optional> <string> <vector>
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    ${CMAKE_SOURCE_DIR}/platform/testing/HarvestTest.h)
  if(HARVEST_SANITIZE)
    # A position-dependent program has no relative relocations to apply at start.
    target_link_options(${tname} PRIVATE -no-pie)
  endif()
  list(LENGTH sources nfiles)
  math(EXPR shards "(${nfiles} + ${HARVEST_TEST_FILES_PER_SHARD} - 1) / ${HARVEST_TEST_FILES_PER_SHARD}")
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    # Tests in HARVEST_TESTS_APART (a GoogleTest filter) have entries of their own.
    add_test(NAME ${tname}.${i} COMMAND ${tname} --gtest_color=no --gtest_filter=-${HARVEST_TESTS_APART})
    set_tests_properties(${tname}.${i} PROPERTIES
      ENVIRONMENT "${HARVEST_TEST_ENV};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}"
      TIMEOUT 900)
  endforeach()
endfunction()
