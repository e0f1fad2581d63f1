// The MQTT client's settings: "Mqtt" ([mqtts://][USER@]HOST[:PORT]; empty:
// no MQTT), "MqttPrefix" (Home Assistant's discovery prefix; empty: the
// default, homeassistant) and "MqttId" (the device's stable id, made on the
// first start with a broker). Saved only when set.
#pragma once

#include "app/state.h"

namespace lv {

extern SharedText mqttBroker;
extern SharedText mqttPrefix;
extern SharedText mqttDeviceId;

}  // namespace lv
