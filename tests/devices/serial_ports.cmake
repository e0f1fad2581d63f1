# The serial-port probe, against pseudo-terminals linked into scratch folders.
lv_add_test(devices_serial_ports_test
  SOURCES serial_ports_test.cpp
  LIBS lv_devices)
