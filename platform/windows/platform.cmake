# The Windows platform layer: the same interfaces as the Linux one, over the
# Windows file API, the console screen buffer and console input. The video
# BIOS, the code page, key decoding, the display's modes, the error lines and
# the program's end are shared; host.cpp is the Windows side of the display.
kel_library(kel_platform
  cp437.cpp
  display.cpp
  error_line.cpp
  file_common.cpp
  key_decode.cpp
  keyboard.cpp
  program_end.cpp
  video_bios.cpp
  windows/console_input.cpp
  windows/console_keys.cpp
  windows/console_view.cpp
  windows/dos_file.cpp
  windows/host.cpp
  windows/signals.cpp)
kel_library_tests(platform
  TESTS
    display_test.cpp
    key_decode_test.cpp
    video_bios_test.cpp
    windows/console_keys_test.cpp
    windows/console_view_test.cpp
    windows/dos_file_test.cpp
    windows/keyboard_test.cpp
  LINK kel_platform kel_testing)
