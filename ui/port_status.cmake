# What the window says about the serial port (notice and dialog), and the
# first start's hint.
target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/port_status.cpp)
