# What the window says about the serial port (notice and dialog), and the
# first start's hint; what it says of the sound capture.
target_sources(lv_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/port_status.cpp ${CMAKE_CURRENT_LIST_DIR}/sound_notices.cpp)
