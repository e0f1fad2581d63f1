# The serial-port probe of the connection dialog.
target_sources(lv_devices PRIVATE ${CMAKE_CURRENT_LIST_DIR}/serial_ports.cpp)
