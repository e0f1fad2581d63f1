# The headless engine with network outputs (PulseAudio, a pty for the
# serial frames, UDP receivers on loopback).
lv_add_test(network_engine_test
  SOURCES engine_network_test.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
  LIBS lv_network lv_testmedia Threads::Threads util
  LABELS e2e)
add_dependencies(network_engine_test lumivexor)
