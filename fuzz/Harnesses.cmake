# One harness per reader of outside bytes: fuzz/NAME_fuzzer.cpp with its seed
# corpus in fuzz/corpus/NAME/. With KEL_FUZZ (clang) each becomes a libFuzzer
# program NAME_fuzzer; in the test build each is linked with the plain driver
# instead and run by CTest over its corpus, where libFuzzer may be missing.
set(KEL_FUZZ_SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz)
add_library(kel_fuzz_support STATIC ${KEL_FUZZ_SOURCE_DIR}/fuzz_support.cpp)
target_include_directories(kel_fuzz_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kel_fuzz_support PUBLIC kel_platform)
kel_set_warnings(kel_fuzz_support)

if(NOT KEL_FUZZ)
  add_library(kel_fuzz_driver STATIC ${KEL_FUZZ_SOURCE_DIR}/standalone_driver.cpp)
  kel_set_warnings(kel_fuzz_driver)
endif()

# What each harness reads through: kelrecv stands alone, the rest is kel.
set(receiver_fuzzer_links kel_kelrecv)
set(default_fuzzer_links kel_app)
# The menus run over a BBS made by the fixture builder, with the built
# resource files.
set(menus_fuzzer_links kel_app kel_testing)
# The BBS's reading of a SUBS.LST line is the records library's.
set(subs_list_fuzzer_links kel_kelsubs kel_records)
set(kelstr_source_fuzzer_links kel_kelstr)
set(config_json_fuzzer_links kel_records)
set(networks_json_fuzzer_links kel_records)
set(network_check_fuzzer_links kel_netcheck)

file(GLOB harnesses CONFIGURE_DEPENDS ${KEL_FUZZ_SOURCE_DIR}/*_fuzzer.cpp)
foreach(harness ${harnesses})
  get_filename_component(target ${harness} NAME_WE)
  string(REGEX REPLACE "_fuzzer$" "" name ${target})
  add_executable(${target} ${harness})
  kel_set_warnings(${target})
  if(DEFINED ${target}_links)
    target_link_libraries(${target} PRIVATE kel_fuzz_support ${${target}_links})
  else()
    target_link_libraries(${target} PRIVATE kel_fuzz_support ${default_fuzzer_links})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(target STREQUAL "menus_fuzzer")
    add_dependencies(${target} kel_resource_files)
  endif()
  if(KEL_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${target} PRIVATE kel_fuzz_driver)
    add_test(NAME fuzz_corpus.${name}
             COMMAND ${target} ${KEL_FUZZ_SOURCE_DIR}/corpus/${name})
    set_tests_properties(fuzz_corpus.${name} PROPERTIES TIMEOUT 120)
  endif()
endforeach()
