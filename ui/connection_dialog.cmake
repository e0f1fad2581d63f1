# The connection dialog (window 84) and its serial-port probe.
target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/connection_dialog.cpp)
