# "Network lights…": the dialog of the network light outputs.
target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/network_dialog.cpp)
