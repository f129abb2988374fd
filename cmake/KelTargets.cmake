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
  set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}_test WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT
                       "KEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
