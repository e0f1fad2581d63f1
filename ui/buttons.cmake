# Picture buttons, the round panel buttons with their glow, and tooltips.
target_sources(lv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/image_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_buttons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tooltips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_file_take.cpp
)
