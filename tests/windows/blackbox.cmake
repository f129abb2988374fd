# The black-box tests of the Windows build: the built .exe programs run by a
# test program that itself runs under wine, in fixture BBSes under the Windows
# temporary directory (drive C). Left out: the kill and signal tests (POSIX
# signals) and the Linux tmux tests (curses on a terminal).
set(windows_blackbox_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/batch_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/end_to_end_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hostile_input_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/receiver_blackbox_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/send_log_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/startup_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/windows/windows_paths_test.cpp)
kel_blackbox_tests(blackbox_test SOURCES ${windows_blackbox_tests} PROGRAMS kel kelrecv
                   DISCOVERY_TIMEOUT 120)

# kel.exe in a console: wine's console on a tmux terminal, as the Linux build's
# tmux tests run kel in a terminal.
add_test(NAME tmux.windows_console
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/console.sh ${CMAKE_BINARY_DIR}/bin
                 ${CMAKE_BINARY_DIR}/wine-run.sh)
set_tests_properties(tmux.windows_console PROPERTIES RUN_SERIAL TRUE TIMEOUT 180 SKIP_RETURN_CODE 77)

# The zip as a sysop downloads it: unpacked into an empty folder, its programs
# run under wine, kel.exe on a BBS with the zip's resource files.
add_test(NAME package.zip COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/zip_test.sh
                                  ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(package.zip PROPERTIES TIMEOUT 300)

# kel.exe in a console window too small for its screen.
add_test(NAME tmux.windows_small_console
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/small_console.sh ${CMAKE_BINARY_DIR}/bin
                 ${CMAKE_BINARY_DIR}/wine-run.sh)
set_tests_properties(tmux.windows_small_console PROPERTIES RUN_SERIAL TRUE TIMEOUT 180
                                                           SKIP_RETURN_CODE 77)
