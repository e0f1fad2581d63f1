# Skins and the splash, on Qt's offscreen platform.
lv_add_test(ui_skins_splash_test
  SOURCES gui_main.cpp skin_splash_test.cpp
  LIBS lv_gui)
