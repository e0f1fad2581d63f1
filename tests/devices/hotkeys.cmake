# The remote key when the receiver goes away (poller thread on the simulated bus).
lv_add_test(devices_remote_reset_test
  SOURCES remote_reset_threads_test.cpp
  LIBS lv_devices
  LABELS threads
)

# The key table and hotkeyTick with a fake keyboard, the window's own keys,
# and the headless engine's commands (its file is part of the program only).
lv_add_test(devices_hotkeys_test
  SOURCES hotkeys_test.cpp headless_keys_test.cpp ${PROJECT_SOURCE_DIR}/app/headless_keys.cpp
  LIBS lv_devices Qt6::Core
)
find_package(X11)
if(X11_FOUND)
  lv_add_test(devices_keysym_test SOURCES keysym_test.cpp LIBS lv_devices X11::X11)
  # Keys held with xdotool on a private Xvfb (skipped where either is missing).
  lv_add_test(devices_keystate_x11_test SOURCES keystate_x11_test.cpp LIBS lv_devices)
endif()
