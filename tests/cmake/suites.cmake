# Lists the suites of one test program and writes the ctest entries for them: one entry per suite,
# the program run with --gtest_filter=Suite.*, so that `ctest --parallel` spreads the suites over the
# processors and a failure names its suite. Run after each link of the program (tests/CMakeLists.txt):
#   cmake -D PROGRAM=... -D NAME=... -D WORKDIR=... -D OUTPUT=... -D TIMEOUT=... -P suites.cmake
# A suite instantiated with a prefix ("Prefix/Suite") or per type ("Suite/0") is an entry of its own.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # a suite starts a line and ends with a dot ("Suite.", "Prefix/Suite.  # TypeParam = ..."); its
  # tests follow indented
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no test suites:\n${listing}")
endif()

set(content "# Written by tests/cmake/suites.cmake after ${NAME} was built; do not edit.\n")
foreach(suite IN LISTS suites)
  string(APPEND content
    "add_test([==[${NAME}:${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${NAME}:${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " LABELS [==[${NAME}]==] TIMEOUT ${TIMEOUT} ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8]==])\n")
endforeach()
file(WRITE "${OUTPUT}" "${content}")
