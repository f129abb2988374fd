# What `cmake --install` puts down and the Debian package holds: the programs
# in bin/, the resource files in share/kel/ (for the sysop to copy into the
# BBS's gfiles directory), the manual pages in share/man/man1/.
include(GNUInstallDirs)

install(TARGETS kel kelrecv kelpkt kelstr kelsubs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Made by kelstr into the build tree's resources/ (resources/Resources.cmake).
install(FILES ${CMAKE_BINARY_DIR}/resources/KEL.STR ${CMAKE_BINARY_DIR}/resources/MENUS.KEL
              ${CMAKE_BINARY_DIR}/resources/HELP.KEL DESTINATION ${CMAKE_INSTALL_DATADIR}/kel)

# Manual pages go compressed, as Debian keeps them.
set(KEL_MAN_PAGES kel kelrecv kelpkt kelstr kelsubs)
set(man_outputs)
foreach(page ${KEL_MAN_PAGES})
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.1)
  set(output ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${page}.1"
    VERBATIM)
  list(APPEND man_outputs ${output})
endforeach()
add_custom_target(kel_man_pages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME kel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kel developers <kel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "network information sender for WWIV-type BBS networks")
set(CPACK_PACKAGE_DESCRIPTION
    "kel sends a WWIV-type network's information files (BBSLIST.NET, CONNECT.NET,
SUBS.LST, FBACKHDR.NET) to every node as network packets, pings the network and
keeps its own options and colours. kelrecv turns a received update back into
its file on a receiving node, kelpkt lists and checks packet files, kelsubs
compiles SUBS.LST from the answers to a ping, and kelstr builds and
decompiles kel's text resources.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package's own tools (dpkg-shlibdeps) work out the libraries it needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
