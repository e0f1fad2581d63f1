/*
 * Loads libmosquitto at run time with dlopen and fills a table of its function pointers, so the
 * library is mapped only once MQTT is used. The outcome is cached under a mutex: the first call
 * loads, and every later call returns the same table or the same failure text without trying
 * again. Each lookup goes through find, which keeps the name of only the first missing symbol; any
 * missing symbol closes the library and fails the load. lib_init is called once, after every
 * symbol was found.
 */
#include "mqtt/mosquitto_library.h"

#include <dlfcn.h>

#include <mutex>

namespace lv::mqtt {

namespace {

template <typename F>
void find(void* library, const char* name, F* to, std::string* missing) {
    *to = reinterpret_cast<F>(dlsym(library, name));
    // Only the first missing name is kept, so the message names one symbol even when several are
    // absent.
    if (!*to && missing->empty()) *missing = name;
}

// Guards the three cached results below so that concurrent first calls load the library only once.
std::mutex loading;
Mosquitto table{};
bool loaded = false;
std::string failure;

}  // namespace

const Mosquitto* loadMosquitto(std::string* error) {
    std::lock_guard<std::mutex> g(loading);
    if (loaded) return &table;
    // A failed load is remembered for the life of the process: later calls repeat the message
    // instead of retrying.
    if (!failure.empty()) {
        *error = failure;
        return nullptr;
    }
    // RTLD_NOW resolves all of the library's own symbols here, so a broken library fails at load
    // rather than at its first call; RTLD_LOCAL keeps them out of the global symbol namespace.
    void* library = dlopen(LV_MOSQUITTO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        failure = "MQTT needs the libmosquitto library (" LV_MOSQUITTO_SONAME "), which cannot be loaded: " +
                  std::string(why ? why : "not found") + ". Install it with: sudo apt-get install " LV_MOSQUITTO_PACKAGE;
        *error = failure;
        return nullptr;
    }
    std::string missing;
    // Filled in a local table and copied into the shared one only when complete, so a failed load
    // never leaves a partly filled table behind.
    Mosquitto t{};
    find(library, "mosquitto_lib_init", &t.lib_init, &missing);
    find(library, "mosquitto_new", &t.create, &missing);
    find(library, "mosquitto_destroy", &t.destroy, &missing);
    find(library, "mosquitto_will_set", &t.will_set, &missing);
    find(library, "mosquitto_username_pw_set", &t.username_pw_set, &missing);
    find(library, "mosquitto_int_option", &t.int_option, &missing);
    find(library, "mosquitto_tls_set", &t.tls_set, &missing);
    find(library, "mosquitto_connect_async", &t.connect_async, &missing);
    find(library, "mosquitto_disconnect", &t.disconnect, &missing);
    find(library, "mosquitto_loop", &t.loop, &missing);
    find(library, "mosquitto_publish", &t.publish, &missing);
    find(library, "mosquitto_subscribe", &t.subscribe, &missing);
    find(library, "mosquitto_connect_callback_set", &t.connect_callback_set, &missing);
    find(library, "mosquitto_disconnect_callback_set", &t.disconnect_callback_set, &missing);
    find(library, "mosquitto_message_callback_set", &t.message_callback_set, &missing);
    find(library, "mosquitto_strerror", &t.strerror, &missing);
    find(library, "mosquitto_want_write", &t.want_write, &missing);
    if (!missing.empty()) {
        dlclose(library);
        failure = "the libmosquitto library found (" LV_MOSQUITTO_SONAME ") lacks " + missing +
                  ": it is not the version this program was built with. Reinstall it with: sudo apt-get install "
                  "--reinstall " LV_MOSQUITTO_PACKAGE;
        *error = failure;
        return nullptr;
    }
    // Initialised before the table is published, so no caller gets the table before lib_init has
    // run.
    t.lib_init();
    table = t;
    loaded = true;
    return &table;
}

}  // namespace lv::mqtt
