# The engine against real desktop sound servers: PulseAudio, and PipeWire
# with pipewire-pulse and WirePlumber (scripts/test installs them).
lv_add_test(sound_servers_e2e_test
  SOURCES sound_servers_e2e_test.cpp sound_server.cpp e2e_support.cpp
  LIBS lv_testmedia Threads::Threads util
  LABELS e2e)
add_dependencies(sound_servers_e2e_test lumivexor)
