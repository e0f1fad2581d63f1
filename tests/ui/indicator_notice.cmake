# The level display, the tray icon and the notice area. The notice runs a
# thread of its own, hence the threads label.
lv_add_test(ui_indicator_notice_test
  SOURCES gui_main.cpp indicator_notice_test.cpp
  LIBS lv_gui
  LABELS threads)
