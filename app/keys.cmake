# The headless engine's key and remote-control commands (timer 94).
target_sources(lumivexor PRIVATE ${CMAKE_CURRENT_LIST_DIR}/headless_keys.cpp)
