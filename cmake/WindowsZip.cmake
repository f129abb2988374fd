# The Windows zip (cpack -G ZIP in the Windows build): the programs, the
# resource files, README.txt (where each file goes on a WWIV BBS) and
# LICENSE.txt side by side at its top, the two texts in CR LF lines.
install(TARGETS ${KEL_PROGRAMS} RUNTIME DESTINATION .)
install(FILES ${KEL_RESOURCE_FILES} DESTINATION .)
configure_file(${CMAKE_SOURCE_DIR}/docs/windows/README.txt ${CMAKE_BINARY_DIR}/zip/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/zip/LICENSE.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/zip/README.txt ${CMAKE_BINARY_DIR}/zip/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME kel-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
