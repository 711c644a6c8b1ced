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

# Every top-level folder under tests/ becomes one test program of all the
# .cpp files beneath it; adding a test file to a folder is all it takes.
# Starting a sanitized program costs about a second, so a program runs as a
# few shards (GoogleTest's own sharding), each one process running its share
# of the tests in turn: one start per shard, not per test. The harness resets
# the process state between tests. HARVEST_TEST_FILES_PER_SHARD sets the
# split (one shard for every that many test files).
set(HARVEST_TEST_FILES_PER_SHARD 4 CACHE STRING "Test files per ctest shard of a test program")
function(harvest_tests root)
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${root}/*)
  foreach(d ${dirs})
    if(NOT IS_DIRECTORY ${d})
      continue()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${d}/*.cpp)
    if(NOT sources)
      continue()
    endif()
    get_filename_component(rel ${d} NAME)
    set(tname "test_${rel}")
    add_executable(${tname} ${sources})
    target_link_libraries(${tname} PRIVATE client service platform_testing GTest::gtest_main)
    if(HARVEST_SANITIZE)
      # A position-dependent program has no relative relocations to apply at start.
      target_link_options(${tname} PRIVATE -no-pie)
    endif()
    list(LENGTH sources nfiles)
    math(EXPR shards "(${nfiles} + ${HARVEST_TEST_FILES_PER_SHARD} - 1) / ${HARVEST_TEST_FILES_PER_SHARD}")
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      set(name ${tname})
      if(shards GREATER 1)
        set(name ${tname}.${i})
      endif()
      add_test(NAME ${name} COMMAND ${tname} --gtest_color=no)
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${HARVEST_TEST_ENV};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}"
        TIMEOUT 900)
    endforeach()
  endforeach()
endfunction()
