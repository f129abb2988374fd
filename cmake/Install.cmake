# What `cmake --install` puts down and the packages hold. On Linux (and in the
# Debian package): the programs in bin/, the resource files in share/kel/ (for
# the sysop to copy into the BBS's gfiles directory), the manual pages in
# share/man/man1/, the copyright and the changelog in share/doc/kel/. On
# Windows (and in the zip): the programs, the resource files, README.txt and
# LICENSE.txt side by side.
include(GNUInstallDirs)

set(KEL_PROGRAMS kel kelrecv kelpkt kelstr kelsubs kelnode kelcheck)
# Made by kelstr into the build tree's resources/ (resources/Resources.cmake).
set(KEL_RESOURCE_FILES ${CMAKE_BINARY_DIR}/resources/KEL.STR ${CMAKE_BINARY_DIR}/resources/MENUS.KEL
                       ${CMAKE_BINARY_DIR}/resources/HELP.KEL)

set(CPACK_PACKAGE_NAME kel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "network information sender for WWIV-type BBS networks")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  include(${CMAKE_SOURCE_DIR}/cmake/WindowsZip.cmake)
  return()
endif()

install(TARGETS ${KEL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KEL_RESOURCE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kel)

# Manual pages go compressed, as Debian keeps them.
set(KEL_MAN_PAGES ${KEL_PROGRAMS})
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

# Whoever publishes the package is its maintainer; the placeholder is what
# Debian's package checker rejects, so that an unset one shows.
set(KEL_PACKAGE_MAINTAINER "The kel developers <kel@localhost>"
    CACHE STRING "The Debian package's maintainer and changelog signer, \"Name <address>\"")

# The copyright file in Debian's machine-readable form, and the changelog of
# this native package, made from CHANGELOG.md and signed by the maintainer.
set(KEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kel)
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${changelog}
          -DMAINTAINER=${KEL_PACKAGE_MAINTAINER} -P ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMENT "Making the Debian changelog from CHANGELOG.md"
  VERBATIM)
add_custom_target(kel_changelog ALL DEPENDS ${changelog})
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${changelog} DESTINATION ${KEL_DOC_DIR})

# The newest entry of the changelog is the release being built.
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md newest_entry REGEX "^## " LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^## ${PROJECT_VERSION} ")
  message(WARNING "CHANGELOG.md's newest entry (${newest_entry}) is not version ${PROJECT_VERSION}")
endif()

set(CPACK_PACKAGE_CONTACT ${KEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION
    "kel sends a WWIV-type network's information files (BBSLIST.NET,
CONNECT.NET, SUBS.LST, FBACKHDR.NET) to every node as network packets,
pings the network and keeps its own options and colours. kelrecv turns a
received update back into its file on a receiving node, kelpkt lists and
checks packet files, kelsubs compiles SUBS.LST from the answers to a ping,
and kelstr builds and decompiles kel's text resources. kelcheck checks a
network's files as its nodes read them, and kelnode adds, changes and
removes a node in all of them at once.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package's own tools (dpkg-shlibdeps) work out the libraries it needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories and files as Debian has them, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A Debian package carries no copy of a library the system provides, so that
# a fix of the library reaches every program: where this tree links curses
# in, `cpack -G DEB` builds the package from a tree of its own beside it
# (package/) that links the shared ncursesw and tinfo.
if(KEL_STATIC_CURSES AND KEL_NCURSESW_ARCHIVE AND KEL_TINFO_ARCHIVE)
  set(KEL_PACKAGE_TREE ${CMAKE_BINARY_DIR}/package)
else()
  set(KEL_PACKAGE_TREE "")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/CPackProject.cmake.in
               ${CMAKE_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProject.cmake)
include(CPack)
