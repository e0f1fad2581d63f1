# The connection dialog on the offscreen platform, with pseudo-terminals as
# serial ports and the simulated HID bus for the slot table. One case calls
# the dialog hooks from another thread.
find_package(Qt6 REQUIRED COMPONENTS Test)
lv_add_test(ui_connection_dialog_test
  SOURCES gui_main.cpp connection_dialog_test.cpp
  LIBS lv_gui Qt6::Test
  LABELS threads)
