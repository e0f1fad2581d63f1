# The knobs (gadgets 10, 11) and the canvas sliders (gadgets 20..51).
target_sources(lv_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/knob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_values.cpp
)
