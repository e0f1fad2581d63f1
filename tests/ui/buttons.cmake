# Picture buttons, round panel buttons, their commands and the tooltips,
# driven with QTest on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
lv_add_test(ui_buttons_test
  SOURCES gui_main.cpp buttons_test.cpp buttons_panel_test.cpp buttons_tooltips_test.cpp
  LIBS lv_gui Qt6::Test)
