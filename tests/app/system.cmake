# Autostart entry and the recording control (POSIX back ends).
if(NOT WIN32)
  lv_add_test(test_system
    SOURCES test_autostart.cpp test_system_tools.cpp
    LIBS lv_app)
endif()
