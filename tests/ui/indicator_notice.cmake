# The level display, the tray icon and the notice area. The notice runs a
# thread of its own, hence the threads label.
lv_add_test(ui_indicator_notice_test
  SOURCES gui_main.cpp indicator_notice_test.cpp
  LIBS lv_gui
  LABELS threads)

# Frames put straight onto the screen, read back from a private X server
# (only there: the cases have nothing to check on the offscreen platform).
find_package(X11)
if(X11_xcb_FOUND)
  add_executable(ui_direct_paint_test gui_main.cpp direct_paint_test.cpp)
  target_link_libraries(ui_direct_paint_test PRIVATE lv_gui X11::xcb GTest::gtest)
  target_include_directories(ui_direct_paint_test PRIVATE ${PROJECT_SOURCE_DIR})
  lv_warnings(ui_direct_paint_test)
  add_test(NAME DirectPaint.OnX
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/on_xvfb.sh $<TARGET_FILE:ui_direct_paint_test>)
endif()
