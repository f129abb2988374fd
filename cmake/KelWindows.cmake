# The Windows build (cross-compiled with cmake/mingw-w64.cmake): the test
# programs run under wine, GoogleTest is built from Debian's sources with the
# cross compiler, and header-only libraries of the host are made visible.

# The C99 printf of mingw-w64, not the system library's older one.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 __USE_MINGW_ANSI_STDIO=1)

# Every Windows program that the build or the tests run (kelstr making the
# resource files, the test programs) goes through wine, in a wine prefix of
# this build tree.
set(KEL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

# The JSON library is header-only: its headers are taken from the host,
# after the compiler's own, through a directory that holds nothing else.
if(NOT EXISTS /usr/include/nlohmann)
  message(FATAL_ERROR "The Windows build takes nlohmann-json's headers from the host: "
                      "install nlohmann-json3-dev")
endif()
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK /usr/include/nlohmann ${host_headers}/nlohmann SYMBOLIC)
add_compile_options(-idirafter ${host_headers})
# The package files of the host are not the cross build's: the target
# stands for the headers alone.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)

if(KEL_TESTS)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
