# Skins (the labelled panel, pointers, label colour) and the start-up splash.
target_sources(lv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/skin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash.cpp)
