# How the window behaves for a user, on the offscreen platform: what the
# notice says about the serial port and on a first start, the wheel on the
# knobs, the values shown while a control moves, dragging the window, and
# an effect file picked outside the working folder. The notice runs a
# thread of its own, hence the threads label.
find_package(Qt6 REQUIRED COMPONENTS Test)
lv_add_test(ui_window_behaviour_test
  SOURCES gui_main.cpp window_behaviour_test.cpp
  LIBS lv_gui Qt6::Test
  LABELS threads)
