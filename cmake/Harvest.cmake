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
  harvest_unity_later(${name})
endfunction()

# Batches are made once the directory has set its files' own properties,
# wherever a target is declared (a deferred call's arguments are read when
# it runs: spelled out now).
function(harvest_unity_later target)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL harvest_unity ${target})")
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
  # In unity batches like the libraries (the batches use the precompiled
  # header too); the shards below still count files, not batches. Unlike the
  # libraries' files, scripts/clang-check does not check test files alone: a
  # test file that needs a neighbour's include fails only with HARVEST_UNITY=OFF.
  harvest_unity_later(${tname})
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

# Unity batches: the .cpp files of one folder (two levels down at most) are
# compiled up to HARVEST_UNITY_BATCH at a time, in one translation unit each,
# so the headers they share (the standard library, nlohmann/json, the
# platform's view headers) are parsed and their templates instantiated once
# per batch instead of once per file. CMake's UNITY_BUILD
# writes absolute paths into its batch files (until CMake 4.0), which would
# make every batch differ between clones and miss ccache; ours include the
# files by their path in the tree (the source folder is an include folder).
# Files with compile settings of their own, or marked
# SKIP_UNITY_BUILD_INCLUSION, are compiled alone. Touching one file rebuilds
# its batch. scripts/clang-check reads the batches back and checks each file
# alone (so a file that compiles only after its neighbours fails there).
option(HARVEST_UNITY "Compile the libraries' and the tests' files in batches of a folder" ON)
set(HARVEST_UNITY_BATCH 8 CACHE STRING "Files per unity batch")
function(harvest_unity target)
  if(NOT HARVEST_UNITY OR HARVEST_UNITY_BATCH LESS 2)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(dirs)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR NOT IS_ABSOLUTE "${src}")
      continue()
    endif()
    get_source_file_property(taken "${src}" HEADER_FILE_ONLY)
    if(taken)
      # Source properties belong to the folder, not the target.
      message(FATAL_ERROR "${src} is in a unity batch of another target: a file belongs to one target")
    endif()
    set(alone FALSE)
    foreach(prop SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${src}" ${prop})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
    if(alone OR rel MATCHES "^\\.\\./")
      continue()
    endif()
    # A folder two levels down at most (Tool/Category/*/ are one file each).
    get_filename_component(dir "${rel}" DIRECTORY)
    string(REGEX MATCH "^[^/]+(/[^/]+)?" dir "${dir}")
    string(MAKE_C_IDENTIFIER "${dir}" id)
    list(APPEND dirs ${id})
    list(APPEND files_${id} "${rel}")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(batches)
  foreach(id IN LISTS dirs)
    list(LENGTH files_${id} n)
    if(n LESS 2)
      continue()
    endif()
    # Even batches: a folder of nine is two of five and four, not eight and one.
    math(EXPR count "(${n} + ${HARVEST_UNITY_BATCH} - 1) / ${HARVEST_UNITY_BATCH}")
    math(EXPR last "${count} - 1")
    foreach(k RANGE ${last})
      math(EXPR from "${n} * ${k} / ${count}")
      math(EXPR to "${n} * (${k} + 1) / ${count}")
      math(EXPR len "${to} - ${from}")
      list(SUBLIST files_${id} ${from} ${len} members)
      set(text "// Generated by cmake/Harvest.cmake (harvest_unity): do not edit.\n")
      foreach(rel IN LISTS members)
        string(APPEND text "#include \"${rel}\"\n")
        set_source_files_properties("${CMAKE_SOURCE_DIR}/${rel}" TARGET_DIRECTORY ${target}
                                    PROPERTIES HEADER_FILE_ONLY ON)
      endforeach()
      set(batch "${CMAKE_BINARY_DIR}/unity/${target}/${id}_${k}.cpp")
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}" @ONLY)
      list(APPEND batches "${batch}")
    endforeach()
  endforeach()
  # Batches of an earlier configuration that are gone now.
  file(GLOB stale "${CMAKE_BINARY_DIR}/unity/${target}/*.cpp")
  foreach(batch IN LISTS stale)
    if(NOT batch IN_LIST batches)
      file(REMOVE "${batch}")
    endif()
  endforeach()
  if(batches)
    target_sources(${target} PRIVATE ${batches})
  endif()
endfunction()
