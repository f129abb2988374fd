# The Windows side: the same interfaces over the Windows file API, the
# console screen buffer and console input.
set(kel_platform_system_sources
  windows/console_keys.cpp
  windows/console_view.cpp
  windows/dos_file.cpp
  windows/fresh_memory.cpp
  windows/host.cpp
  windows/key_source.cpp
  windows/signals.cpp)
set(kel_platform_system_tests
  windows/console_keys_test.cpp
  windows/console_view_test.cpp
  windows/dos_file_test.cpp
  windows/keyboard_test.cpp)
set(kel_platform_system_links)
set(kel_platform_system_test_links)
