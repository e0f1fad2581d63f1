# MQTT (Home Assistant): the window starts the client; its notices go to
# the window's scrolling notice.
target_sources(lv_gui PRIVATE mqtt_start.cpp)
target_link_libraries(lv_gui PUBLIC lv_mqtt)
