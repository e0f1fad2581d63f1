# The window's key and remote-control commands (key timer 94).
target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hotkey_window.cpp)
