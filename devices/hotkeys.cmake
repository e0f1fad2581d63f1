# The key and remote-control commands and the keyboard state they read.
# The global key state comes from X11 where it is found (libX11 is the
# desktop's own client library); without it only the window's keys count.
find_package(X11)
target_sources(lv_devices PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hotkeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keystate.cpp
)
if(X11_FOUND)
  target_sources(lv_devices PRIVATE ${CMAKE_CURRENT_LIST_DIR}/keystate_x11.cpp)
  target_link_libraries(lv_devices PRIVATE X11::X11)
else()
  target_sources(lv_devices PRIVATE ${CMAKE_CURRENT_LIST_DIR}/keystate_none.cpp)
endif()
