# The remote key when the receiver goes away (poller thread on the simulated bus).
lv_add_test(devices_remote_reset_test
  SOURCES remote_reset_threads_test.cpp
  LIBS lv_devices
  LABELS threads
)
