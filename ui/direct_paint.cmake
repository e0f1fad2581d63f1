# Direct painting of the ticker strip and the level display: with X (libxcb,
# which Qt's own X support uses) the pixels go straight to the window;
# elsewhere every frame is a widget repaint.
find_package(X11)
target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/direct_paint.cpp)
if(X11_xcb_FOUND)
  target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/direct_paint_xcb.cpp)
  target_link_libraries(lv_gui PRIVATE X11::xcb)
else()
  target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/direct_paint_none.cpp)
endif()
