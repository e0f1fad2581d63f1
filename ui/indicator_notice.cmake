# The level display, the tray icon and the notice area.
target_sources(lv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/indicator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice.cpp
)
