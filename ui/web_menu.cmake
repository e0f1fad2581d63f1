# The control page in the browser: the window's side of it.
target_sources(lv_gui PRIVATE web_menu.cpp)
target_link_libraries(lv_gui PUBLIC lv_web)
