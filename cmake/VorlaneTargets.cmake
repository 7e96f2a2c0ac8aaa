# Helpers shared by the project's CMake files.
#
# Sources are collected by folder, so adding a .cpp file to a library's
# folder needs no CMake edit.

# vorlane_library(<target> DIR <folder under src/> [EXCLUDE <subfolder>...] [DEPS <targets>...])
function(vorlane_library target)
  cmake_parse_arguments(ARG "" "DIR" "EXCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR}/src/${ARG_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${root}/${ex}/")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "// ${target} has no sources yet.\n")
    set(sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vorlane_test(<target> DIR <folder under tests/> [EXCLUDE <subfolder>...]
#              [LABELS <ctest labels>...] [ALONE <suite regex>] DEPS <libraries>...)
# One GoogleTest executable per library; its suites are registered with ctest
# a few to a process (cmake/SuiteTests.cmake), the suites that ALONE matches
# one to a process.
function(vorlane_test target)
  cmake_parse_arguments(ARG "" "DIR;ALONE" "DEPS;EXCLUDE;LABELS" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${root}/${ex}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  if(VORLANE_SANITIZE OR VORLANE_TSAN)
    # The tests' own code is compiled unoptimised: it takes a third less
    # time to build, and the run's time is spent in the libraries, which
    # keep -O1.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(VORLANE_SANITIZE)
    # The tests' own code leaves out the null and alignment checks: at -O0
    # they are most of its checks, a third of its build time and most of the
    # static data every test process loads and the leak check scans. A null
    # dereference still stops the test with AddressSanitizer's report, and
    # the libraries keep every check.
    target_compile_options(${target} PRIVATE -fno-sanitize=alignment,null)
  endif()
  target_compile_definitions(${target} PRIVATE
    VORLANE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VORLANE_TOOLS_DIR="${PROJECT_BINARY_DIR}/tools"
    VORLANE_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # The suites are listed from the executable when ctest starts and the
  # executable is newer than the list.
  set(list_base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(list_file ${list_base}_suites.cmake)
  set(script ${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake)
  string(CONCAT include_content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${list_file}\" OR\n"
    "     NOT \"${list_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${list_file}\" IS_NEWER_THAN \"${script}\")\n"
    "    set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "    set(TEST_LIST_FILE [==[${list_file}]==])\n"
    "    set(TEST_ENVIRONMENT [==[VORLANE_BACKEND=headless]==])\n"
    "    set(TEST_LABELS [==[${ARG_LABELS}]==])\n"
    "    set(TEST_ALONE [==[${ARG_ALONE}]==])\n"
    "    set(TEST_BATCH_TESTS 40)\n"
    "    set(TEST_BATCH_SUITES 8)\n"
    # Listing the tests of a sanitizer build on a busy machine can take
    # longer than a few seconds.
    "    set(TEST_TIMEOUT 120)\n"
    "    include(\"${script}\")\n"
    "  endif()\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${list_base}_include.cmake CONTENT "${include_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${list_base}_include.cmake)
endfunction()

# vorlane_tool(<target> DIR <folder under tools/> DEPS <libraries>...)
function(vorlane_tool target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/${ARG_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
endfunction()

# vorlane_fuzzer(<target> SOURCE <file under fuzz/> [SECONDS <n>] [MAX_LEN <bytes>] DEPS <libraries>...)
# Registered with ctest as a short run over its corpus folder, if it has one.
# MAX_LEN raises libFuzzer's input size for readers whose faults need large
# inputs (deep nesting).
function(vorlane_fuzzer target)
  cmake_parse_arguments(ARG "" "SOURCE;SECONDS;MAX_LEN" "DEPS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  set(max_len_arg "")
  if(ARG_MAX_LEN)
    set(max_len_arg -max_len=${ARG_MAX_LEN})
  endif()
  add_executable(${target} ${PROJECT_SOURCE_DIR}/fuzz/${ARG_SOURCE})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  # The fuzz tree builds the targets alone: "cmake --build ... --target fuzzers".
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${target})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set(corpus ${PROJECT_BINARY_DIR}/fuzz-corpus/${target})
  file(MAKE_DIRECTORY ${corpus})
  set(seeds ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
  if(EXISTS ${seeds})
    set(seed_arg ${seeds})
  else()
    set(seed_arg "")
  endif()
  add_test(NAME fuzz.${target}
    COMMAND ${target} -max_total_time=${ARG_SECONDS} -seed=${VORLANE_FUZZ_SEED} -rss_limit_mb=2048 -timeout=10 ${max_len_arg} ${corpus} ${seed_arg})
  set_tests_properties(fuzz.${target} PROPERTIES ENVIRONMENT "VORLANE_BACKEND=headless" LABELS fuzz)
endfunction()
