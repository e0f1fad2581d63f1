# Knobs and canvas sliders, driven with QTest's mouse on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
lv_add_test(ui_knobs_test
  SOURCES gui_main.cpp knob_slider_rules_test.cpp knob_slider_knob_test.cpp knob_slider_test.cpp
          knob_slider_feed_test.cpp
  LIBS lv_gui Qt6::Test)
