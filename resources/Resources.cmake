# KEL.STR, MENUS.KEL and HELP.KEL, made by kelstr from the sources in text/
# into ${CMAKE_BINARY_DIR}/resources, where the fixture builder and the demo
# pick them up.
set(KEL_RESOURCE_OUTPUT_DIR ${CMAKE_BINARY_DIR}/resources)
set(KEL_RESOURCE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/text)
# The scrambling key of KEL.STR: a byte that no text holds.
set(KEL_STRING_KEY 0x7F)

add_custom_command(
  OUTPUT ${KEL_RESOURCE_OUTPUT_DIR}/KEL.STR
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_RESOURCE_OUTPUT_DIR}
  COMMAND kelstr strings ${KEL_RESOURCE_SOURCE_DIR}/kel_str.txt
          ${KEL_RESOURCE_OUTPUT_DIR}/KEL.STR --scramble ${KEL_STRING_KEY}
  DEPENDS kelstr ${KEL_RESOURCE_SOURCE_DIR}/kel_str.txt
  COMMENT "Building KEL.STR"
  VERBATIM)

foreach(screen_file MENUS HELP)
  string(TOLOWER ${screen_file} source_name)
  add_custom_command(
    OUTPUT ${KEL_RESOURCE_OUTPUT_DIR}/${screen_file}.KEL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_RESOURCE_OUTPUT_DIR}
    COMMAND kelstr screens ${KEL_RESOURCE_SOURCE_DIR}/${source_name}.txt
            ${KEL_RESOURCE_OUTPUT_DIR}/${screen_file}.KEL
    DEPENDS kelstr ${KEL_RESOURCE_SOURCE_DIR}/${source_name}.txt
    COMMENT "Building ${screen_file}.KEL"
    VERBATIM)
endforeach()

set(KEL_RESOURCE_FILES ${KEL_RESOURCE_OUTPUT_DIR}/KEL.STR ${KEL_RESOURCE_OUTPUT_DIR}/MENUS.KEL
                       ${KEL_RESOURCE_OUTPUT_DIR}/HELP.KEL)
add_custom_target(kel_resource_files ALL DEPENDS ${KEL_RESOURCE_FILES})

if(KEL_TESTS)
  target_compile_definitions(resources_test
                             PRIVATE KEL_BUILT_RESOURCE_DIR="${KEL_RESOURCE_OUTPUT_DIR}")
  add_dependencies(resources_test kel_resource_files)
endif()
