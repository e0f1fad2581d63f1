# The window's key and remote-control commands on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
lv_add_test(ui_hotkeys_test
  SOURCES gui_main.cpp hotkey_window_test.cpp
  LIBS lv_gui Qt6::Test)
