# The "Network lights…" dialog (offscreen Qt).
find_package(Qt6 REQUIRED COMPONENTS Test)
lv_add_test(network_dialog_test
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/gui_main.cpp network_dialog_test.cpp
  LIBS lv_gui Qt6::Test)
