# ry_library(<name> [DIRS <folder>...] [DEPS <target>...] [TEST_DEPS <target>...])
#
# One static library per unit: every .cpp under the unit's folders except *_test.cpp.
# A main.cpp is a program entry point and stays out of the library.
# Tests (*_test.cpp) form one GoogleTest executable, <name>_tests, labelled <name>.
# DIRS defaults to the calling folder; folders are scanned recursively. Files in
# testdata/ folders are found through ry::test::SourcePath.
function(ry_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;TEST_DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  set(sources)
  set(tests)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    foreach(f IN LISTS found)
      if(f MATCHES "_test\\.cpp$")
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

  if(RY_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} ry_testmain)
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${name})
  endif()
endfunction()
