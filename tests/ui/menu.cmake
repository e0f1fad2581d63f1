# The pop-up menu and its commands on a whole panel (offscreen).
find_package(Qt6 REQUIRED COMPONENTS Test)
lv_add_test(ui_menu_test SOURCES gui_main.cpp menu_test.cpp LIBS lv_gui Qt6::Test)

# The control page's commands in the window (no server started).
lv_add_test(ui_web_menu_test SOURCES gui_main.cpp web_menu_test.cpp LIBS lv_gui Qt6::Test)
