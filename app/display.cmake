# Whether the window can open: the display probe, with the X back end where
# libX11 is found.
find_package(X11)
target_sources(lv_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/display_probe.cpp)
if(X11_FOUND)
  target_sources(lv_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/display_x11.cpp)
  target_link_libraries(lv_engine PRIVATE X11::X11)
else()
  target_sources(lv_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/display_none.cpp)
endif()
