/*
 * Routes the MQTT client's messages into the scrolling notice, then starts the client.
 */
#include "ui/mqtt_start.h"

#include "app/hooks.h"
#include "mqtt/mqtt.h"

namespace lv {

void startWindowMqtt() {
    constexpr uint32_t noticeColour = 0x00B4FF;   // as the names
    mqtt::links().say = [](const std::string& text) { notify(text, noticeColour); };
    mqtt::startMqtt();
}

}  // namespace lv
