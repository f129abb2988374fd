# Warnings for every target of the project; errors only where asked for
# (the test script's builds), so a sysop's build with another compiler works.
function(kel_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wconversion -Wno-sign-conversion)
  # GCC 12 at -O3 warns of overlapping copies inside std::string's own
  # operator+, which cannot happen: its -Wrestrict there is a false alarm.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(KEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The sanitized build: every library, program and test under AddressSanitizer
# and UndefinedBehaviorSanitizer; any undefined behaviour ends the run.
if(KEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzing build (clang): coverage for libFuzzer in every library, under
# the same sanitizers; fuzz/ links the harnesses with libFuzzer's main.
if(KEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KEL_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# One static library per directory, from the sources listed.
function(kel_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  kel_set_warnings(${target})
endfunction()

# The unit tests of a library, beside its code, in one executable:
#   kel_library_tests(NAME TESTS a_test.cpp ... LINK library ...)
# A library's tests link that library and what lies below it.
function(kel_library_tests name)
  if(NOT KEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "TESTS;LINK")
  add_executable(${name}_test ${ARG_TESTS})
  kel_set_warnings(${name}_test)
  target_link_libraries(${name}_test PRIVATE ${ARG_LINK} GTest::gtest_main)
  # For cmake/KelLayers.cmake, which checks what the tests link as well.
  set_target_properties(${name}_test PROPERTIES KEL_LIBRARY_TESTS TRUE)
  set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}_test WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT
                       "KEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# A black-box test program: the built programs run by the tests in BBS trees
# of the fixture builder (testing/), each case a test of CTest.
#   kel_blackbox_tests(TARGET SOURCES a_test.cpp ... PROGRAMS kel ...
#                      [LINK library ...] [OUTPUT_DIR dir]
#                      [DISCOVERY_TIMEOUT seconds] [TIMEOUT seconds])
function(kel_blackbox_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_DIR;DISCOVERY_TIMEOUT;TIMEOUT"
                        "SOURCES;PROGRAMS;LINK")
  if(NOT ARG_SOURCES OR NOT ARG_PROGRAMS)
    message(FATAL_ERROR "kel_blackbox_tests(${target}): SOURCES and PROGRAMS are needed")
  endif()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)
  endif()
  if(NOT ARG_DISCOVERY_TIMEOUT)
    set(ARG_DISCOVERY_TIMEOUT 60)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  kel_set_warnings(${target})
  target_link_libraries(${target} PRIVATE kel_testing ${ARG_LINK} GTest::gtest_main)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
  add_dependencies(${target} ${ARG_PROGRAMS})
  set(properties ENVIRONMENT "KEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       DISCOVERY_TIMEOUT ${ARG_DISCOVERY_TIMEOUT} PROPERTIES ${properties})
endfunction()
