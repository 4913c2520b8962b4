# Included by CTest (a directory's TEST_INCLUDE_FILES, written by ry_test_program):
# registers one CTest test per GoogleTest suite of a test program, so a suite's
# tests share one process start and one leak scan at exit. A test is named
# <label>:<suite>, since two programs may hold suites of one name. The tests of a
# parameterised or typed suite (a name with '/') stay one CTest test each: such
# a suite repeats one body over many inputs and may run long.
#
# In: program (the test program's path), label, timeout, long_suites (suites
# that run long and are started first).
# The program is asked for its list again only when it is newer than the last one.
set(list_file "${program}.tests.txt")
if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${program}" --gtest_list_tests
    TIMEOUT 60 OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${status}):\n${errors}")
  endif()
  file(WRITE "${list_file}" "${listing}")
endif()
file(READ "${list_file}" listing)

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
set(suite "")
foreach(line IN LISTS listing)
  if(line MATCHES "^([^ #]+)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "/")
      set(name "${label}:${suite}")
      add_test("${name}" "${program}" "--gtest_filter=${suite}.*")
      set_tests_properties("${name}" PROPERTIES LABELS "${label}" TIMEOUT ${timeout})
      if(suite IN_LIST long_suites)
        set_tests_properties("${name}" PROPERTIES COST 1000 TIMEOUT ${long_timeout})
      endif()
    endif()
  elseif(line MATCHES "^  ([^ #]+)")
    set(test "${suite}.${CMAKE_MATCH_1}")
    string(FIND "${suite}" "/" slash)
    if(slash EQUAL -1)
      continue()
    endif()
    set(name "${label}:${test}")
    add_test("${name}" "${program}" "--gtest_filter=${test}")
    set_tests_properties("${name}" PROPERTIES LABELS "${label}" TIMEOUT ${timeout})
  endif()
endforeach()

# The whole program once more in one process, as a developer runs it: a suite
# that leaves the state it changed behind fails the suites after it here.
# It runs every suite back to back, so it gets the long bound: on a loaded
# machine the largest programs take more than one suite's bound.
add_test("${label}:WholeProgram" "${program}" "--gtest_brief=1")
set_tests_properties("${label}:WholeProgram" PROPERTIES LABELS "${label}" TIMEOUT ${long_timeout} COST 2000)
