# Registers a GoogleTest executable's tests with ctest by suite: a ctest
# test runs one suite, or a few small neighbouring ones, in one process.
#
# Starting a test executable of the sanitizer build costs far more than most
# of its tests (the sanitizers register every global of a large binary and
# scan the heap for leaks at exit), so a process per test spent most of the
# test run starting processes.
#
# Run by ctest before the tests (from the include file that vorlane_test
# writes), whenever the executable is newer than the list made from it:
#   cmake -D TEST_EXECUTABLE=... -D TEST_WORKING_DIR=... -D TEST_LIST_FILE=...
#         -D TEST_ENVIRONMENT=... -D TEST_LABELS=... -D TEST_TIMEOUT=...
#         -D TEST_ALONE=... -D TEST_COSTS=... -D TEST_BATCH_TESTS=...
#         -D TEST_BATCH_SUITES=...
#         -P SuiteTests.cmake
# or include()d with those variables set.

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${TEST_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  string(REPLACE "\n" "\n    " listing_errors "${listing_errors}")
  message(FATAL_ERROR
    "Could not list the tests of ${TEST_EXECUTABLE} (result ${listed}):\n    ${listing_errors}")
endif()

# The listing is a suite line ("Suite." maybe followed by "  # TypeParam = ...")
# and its tests, each indented by two spaces ("  Name" maybe followed by
# "  # GetParam() = ..."). Tests whose own name or suite starts with
# DISABLED_ are not run by a suite's filter either: they are left out, and a
# suite with nothing else is not registered.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(counts "")
set(suite "")
set(count 0)
macro(keep_suite)
  if(count GREATER 0)
    list(APPEND suites "${suite}")
    list(APPEND counts ${count})
  endif()
  set(count 0)
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ #]+)")
    if(NOT suite STREQUAL "" AND NOT suite MATCHES "^DISABLED_|/DISABLED_" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR count "${count} + 1")
    endif()
  elseif(line MATCHES "^([^ #]+)\\.")
    keep_suite()
    set(suite "${CMAKE_MATCH_1}")
  endif()
endforeach()
keep_suite()

# Neighbouring suites share a process up to TEST_BATCH_TESTS tests and
# TEST_BATCH_SUITES suites; a batch is named after its suites, joined by
# "+", so `ctest -R Suite` still finds it. Suites matching TEST_ALONE (those
# that start the whole game and take seconds a test) keep a process each, so
# that they spread over the cores.
set(batches "")
set(batch "")
set(batch_tests 0)
set(batch_suites 0)
macro(close_batch)
  if(NOT batch STREQUAL "")
    list(APPEND batches "${batch}")
  endif()
  set(batch "")
  set(batch_tests 0)
  set(batch_suites 0)
endmacro()
list(LENGTH suites suite_count)
if(suite_count GREATER 0)
  math(EXPR last "${suite_count} - 1")
  foreach(i RANGE ${last})
    list(GET suites ${i} suite)
    list(GET counts ${i} count)
    if(NOT TEST_ALONE STREQUAL "" AND suite MATCHES "${TEST_ALONE}")
      close_batch()
      set(batch "${suite}")
      close_batch()
      continue()
    endif()
    math(EXPR with "${batch_tests} + ${count}")
    if(NOT batch STREQUAL "" AND (with GREATER TEST_BATCH_TESTS OR NOT batch_suites LESS TEST_BATCH_SUITES))
      close_batch()
      set(with ${count})
    endif()
    if(NOT batch STREQUAL "")
      string(APPEND batch "+${suite}")
    else()
      set(batch "${suite}")
    endif()
    set(batch_tests ${with})
    math(EXPR batch_suites "${batch_suites} + 1")
  endforeach()
  close_batch()
endif()

# TEST_COSTS names long suites with their rough seconds ("Suite;seconds;..."):
# a batch costs what its suites do, and ctest starts the costliest first.
set(costs ${TEST_COSTS})
set(cost_suites "")
set(cost_seconds "")
list(LENGTH costs cost_count)
while(cost_count GREATER 1)
  list(POP_FRONT costs cost_suite cost_value)
  list(APPEND cost_suites "${cost_suite}")
  list(APPEND cost_seconds ${cost_value})
  list(LENGTH costs cost_count)
endwhile()

set(out "# Made from ${TEST_EXECUTABLE} --gtest_list_tests\n")
foreach(name IN LISTS batches)
  string(REPLACE "+" ".*:" filter "${name}")
  string(APPEND out
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
  if(TEST_LABELS)
    string(APPEND out " LABELS [==[${TEST_LABELS}]==]")
  endif()
  string(REPLACE "+" ";" batch_members "${name}")
  set(cost 0)
  foreach(member IN LISTS batch_members)
    list(FIND cost_suites "${member}" at)
    if(at GREATER -1)
      list(GET cost_seconds ${at} seconds)
      math(EXPR cost "${cost} + ${seconds}")
    endif()
  endforeach()
  if(cost GREATER 0)
    string(APPEND out " COST ${cost}")
  endif()
  string(APPEND out ")\n")
endforeach()
file(WRITE "${TEST_LIST_FILE}" "${out}")
