// libmosquitto, loaded the first time MQTT starts: an engine without a
// broker set never maps it (nor the TLS libraries it brings). The types
// come from its header; the functions from the library named when the
// program was built.
#pragma once

#include <mosquitto.h>

#include <string>

namespace lv::mqtt {

struct Mosquitto {
    decltype(&::mosquitto_lib_init) lib_init;
    decltype(&::mosquitto_new) create;
    decltype(&::mosquitto_destroy) destroy;
    decltype(&::mosquitto_will_set) will_set;
    decltype(&::mosquitto_username_pw_set) username_pw_set;
    decltype(&::mosquitto_int_option) int_option;
    decltype(&::mosquitto_tls_set) tls_set;
    decltype(&::mosquitto_connect_async) connect_async;
    decltype(&::mosquitto_disconnect) disconnect;
    decltype(&::mosquitto_loop) loop;
    decltype(&::mosquitto_publish) publish;
    decltype(&::mosquitto_subscribe) subscribe;
    decltype(&::mosquitto_connect_callback_set) connect_callback_set;
    decltype(&::mosquitto_disconnect_callback_set) disconnect_callback_set;
    decltype(&::mosquitto_message_callback_set) message_callback_set;
    decltype(&::mosquitto_strerror) strerror;
    decltype(&::mosquitto_want_write) want_write;
};

// The library's functions, loaded once; null with the reason, in words for
// the user, when it cannot be loaded. Any thread (the first call loads).
const Mosquitto* loadMosquitto(std::string* error);

}  // namespace lv::mqtt
