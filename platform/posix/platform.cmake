# The Linux side: curses on a terminal, POSIX file services and signals.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
# kel is started for every batch send, often by scripts and event handlers;
# binding the two shared curses libraries took about half a millisecond of
# every start, a third of what kel costs beyond the least a send must do. So
# curses is linked in where its static archives are installed (Debian's
# libncurses-dev has them), as the C++ runtime is.
option(KEL_STATIC_CURSES "Link ncursesw and tinfo into the programs" ON)
add_library(kel_curses INTERFACE)
if(KEL_STATIC_CURSES)
  find_library(KEL_NCURSESW_ARCHIVE NAMES libncursesw.a HINTS ${NCURSESW_LIBRARY_DIRS})
  find_library(KEL_TINFO_ARCHIVE NAMES libtinfo.a HINTS ${NCURSESW_LIBRARY_DIRS})
endif()
if(KEL_STATIC_CURSES AND KEL_NCURSESW_ARCHIVE AND KEL_TINFO_ARCHIVE)
  target_include_directories(kel_curses INTERFACE ${NCURSESW_INCLUDE_DIRS})
  target_compile_options(kel_curses INTERFACE ${NCURSESW_CFLAGS_OTHER})
  target_link_libraries(kel_curses INTERFACE ${KEL_NCURSESW_ARCHIVE} ${KEL_TINFO_ARCHIVE}
                                             ${CMAKE_DL_LIBS})
else()
  target_link_libraries(kel_curses INTERFACE PkgConfig::NCURSESW)
endif()
set(kel_platform_system_sources
  posix/curses_keys.cpp
  posix/curses_view.cpp
  posix/dos_file.cpp
  posix/fresh_memory.cpp
  posix/host.cpp
  posix/key_source.cpp
  posix/signals.cpp
  posix/terminal_description.cpp)
# The key tests name curses' key codes and run children on pseudo-terminals.
set(kel_platform_system_tests
  posix/curses_keys_test.cpp
  posix/dos_file_test.cpp
  posix/signals_test.cpp
  posix/terminal_description_test.cpp
  posix/terminal_keys_test.cpp)
set(kel_platform_system_links kel_curses)
set(kel_platform_system_test_links kel_curses util)
