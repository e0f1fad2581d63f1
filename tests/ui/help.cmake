# The help command, the help key and the shipped help files. The viewer
# question runs on a thread of its own.
lv_add_test(ui_help_test
  SOURCES gui_main.cpp help_test.cpp help_files_test.cpp
  LIBS lv_gui
  LABELS threads)
