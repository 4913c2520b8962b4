# ry_library(<name> [DIRS <folder>...] [DEPS <target>...] [TEST_DEPS <target>...]
#            [TEST_SUPPORT <file>...] [ONE_RUN_SUITES <suite>...])
#
# One static library per unit: every .cpp under the unit's folders except *_test.cpp.
# A main.cpp is a program entry point and stays out of the library.
# Tests (*_test.cpp) form one GoogleTest executable, <name>_tests, labelled <name>.
# TEST_SUPPORT names test files that hold fixtures other units' tests (and the
# benchmarks) use too: they form the static library <name>_test_support, compiled
# once and linked by every program that needs them, <name>_tests first.
# ONE_RUN_SUITES names test suites whose tests are steps of one shared run (the
# game booted once on a sample level), started first: see ry_test_program.
# DIRS defaults to the calling folder; folders are scanned recursively. Files in
# testdata/ folders are found through ry::test::SourcePath.
function(ry_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;TEST_DEPS;TEST_SUPPORT;ONE_RUN_SUITES" ${ARGN})
  set(support)
  foreach(f IN LISTS ARG_TEST_SUPPORT)
    get_filename_component(f ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND support ${f})
  endforeach()
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  set(sources)
  set(tests)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    foreach(f IN LISTS found)
      if(f IN_LIST support)
        continue()
      elseif(f MATCHES "_test\\.cpp$")
        list(APPEND tests ${f})
      elseif(NOT f MATCHES "/testdata/" AND NOT f MATCHES "/main\\.cpp$")
        list(APPEND sources ${f})
      endif()
    endforeach()
  endforeach()

  # Headers sit beside their sources and are included by path from the root.
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A unit that so far has only headers.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(support AND (RY_TESTS OR RY_BENCH))
    add_library(${name}_test_support STATIC ${support})
    target_link_libraries(${name}_test_support PUBLIC ${name})
  endif()

  if(RY_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} ry_testmain)
    if(support)
      target_link_libraries(${name}_tests PRIVATE ${name}_test_support)
    endif()
    ry_test_program(${name}_tests ${name} ONE_RUN_SUITES ${ARG_ONE_RUN_SUITES})
  endif()
endfunction()

# ry_test_program(<test program> <label> [ONE_RUN_SUITES <suite>...])
#
# A GoogleTest program: its own files are compiled without optimisation, which
# halves their compile time under the sanitizers (the libraries it tests keep
# the build's flags and every check), and it is not position-independent.
# Each of its suites is a CTest test with the label (cmake/RyTestSuites.cmake):
# the suite's tests run in one process and GoogleTest's report names each
# failing test; a test that hangs fails with its suite's name after
# RY_TEST_TIMEOUT seconds, also when CTest is run without test.sh.
# The suites in ONE_RUN_SUITES share one long run (the game booted once and
# played through the sample levels): they are started first, so that they do
# not end the run alone, and may take three times as long.
# Its files get GoogleTest and the common standard headers precompiled, made
# once for all test programs (tools/testmain/CMakeLists.txt).
set(RY_TEST_TIMEOUT 300 CACHE STRING "Seconds one test may take before it fails as hung")
function(ry_test_program program label)
  cmake_parse_arguments(ARG "" "" "ONE_RUN_SUITES" ${ARGN})
  target_compile_options(${program} PRIVATE -O0)
  target_precompile_headers(${program} REUSE_FROM ry_test_headers)
  ry_precompiled_header_cache(${program})
  # Linked at a fixed address: each test process starts sooner, with no
  # run-time relocation of the millions of pointers in its data.
  target_link_options(${program} PRIVATE -no-pie)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT "cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(program [==[$<TARGET_FILE:${program}>]==])
set(label [==[${label}]==])
set(timeout ${RY_TEST_TIMEOUT})
math(EXPR long_timeout ${RY_TEST_TIMEOUT}*3)
set(long_suites [==[${ARG_ONE_RUN_SUITES}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/RyTestSuites.cmake]==])
cmake_policy(POP)
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# ry_path_definitions(<target> FILES <source>... DEFINITIONS <NAME="path">...)
#
# Definitions that hold build or source paths, given only to the target's files
# that read them: a path differs between checkouts, so every file compiled with
# it would miss the compiler cache a fresh clone shares with the last build.
function(ry_path_definitions target)
  cmake_parse_arguments(ARG "" "" "FILES;DEFINITIONS" ${ARGN})
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${dir})
    set_property(SOURCE ${file} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
  endforeach()
endfunction()

# ry_precompiled_header_cache(<target>)
#
# The compiler cache takes a target's precompiled header, made or used, only
# with its time and define checks relaxed (the header is known by its content)
# and, with GCC, with the header named in the preprocessed text. The header's
# hash is kept between compiles (the inode cache), not read again by each one.
function(ry_precompiled_header_cache target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;CCACHE_INODECACHE=true;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()
