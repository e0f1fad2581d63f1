# Autostart and the system's sound tools: one back end per platform.
if(WIN32)
  target_sources(lv_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/autostart_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system_tools_windows.cpp
  )
  target_link_libraries(lv_app PRIVATE shell32 advapi32)
else()
  target_sources(lv_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/autostart_xdg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detached_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system_tools_pulse.cpp
  )
endif()
