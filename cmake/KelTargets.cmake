# Warnings for every target of the project; errors only where asked for
# (the test script's builds), so a sysop's build with another compiler works.
function(kel_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wconversion -Wno-sign-conversion)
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

# One static library per directory: every .cpp of the directory that is not a
# test (NAME_test.cpp) or a program's entry (main.cpp).
function(kel_library target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  kel_set_warnings(${target})
endfunction()

# The tests of a directory: every NAME_test.cpp beside its code, in one
# executable per library.
function(kel_library_tests target)
  if(NOT KEL_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${target}_test ${tests})
  kel_set_warnings(${target}_test)
  target_link_libraries(${target}_test PRIVATE ${ARGN} kel_testing GTest::gtest_main)
  set_target_properties(${target}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                  ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${target}_test WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT
                       "KEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
