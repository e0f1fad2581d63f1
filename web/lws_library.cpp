/*
 * Resolves the libwebsockets functions the page uses at run time rather than at link time. loadLws
 * opens the shared library named by LV_LWS_SONAME and fills an Lws table of function pointers by
 * name, one symbol per call to find. The outcome is kept in function-local statics: a success
 * returns the same table on every later call, and a failure returns the same message without
 * calling dlopen again. A missing symbol closes the library and counts as a failure.
 */
#include "web/lws_library.h"

#include <dlfcn.h>

namespace lv::web {

namespace {

// Fills *to from the library; the first name not found goes into *missing.
template <typename F>
void find(void* library, const char* name, F* to, std::string* missing) {
    *to = reinterpret_cast<F>(dlsym(library, name));
    // Only the first missing name is kept, so the message names one function even when several are
    // absent; the later lookups still run but leave *missing as it is.
    if (!*to && missing->empty()) *missing = name;
}

}  // namespace

const Lws* loadLws(std::string* error) {
    static Lws table{};
    static bool loaded = false;
    static std::string failure;
    if (loaded) return &table;
    // A failure is remembered for the life of the process: later calls get its message back and
    // make no new attempt, so a library installed after the first try is not picked up until a
    // restart.
    if (!failure.empty()) {
        *error = failure;
        return nullptr;
    }
    // RTLD_NOW resolves the library's own symbols at once, so a broken install fails here and not
    // while serving; RTLD_LOCAL keeps its symbols from resolving references of libraries loaded
    // later.
    void* library = dlopen(LV_LWS_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror can give null, and the message then says "not found".
        const char* why = dlerror();
        failure = "the web page needs the libwebsockets library (" LV_LWS_SONAME "), which cannot be loaded: " +
                  std::string(why ? why : "not found") + ". Install it with: sudo apt-get install " LV_LWS_PACKAGE;
        *error = failure;
        return nullptr;
    }
    std::string missing;
    // The pointers go into a local table first and are copied to the static one only when all have
    // been found, so no caller ever gets a partly filled table.
    Lws t{};
    find(library, "lws_create_context", &t.create_context, &missing);
    find(library, "lws_context_destroy", &t.context_destroy, &missing);
    find(library, "lws_set_log_level", &t.set_log_level, &missing);
    find(library, "lws_service", &t.service, &missing);
    find(library, "lws_cancel_service", &t.cancel_service, &missing);
    find(library, "lws_get_vhost_by_name", &t.get_vhost_by_name, &missing);
    find(library, "lws_adopt_descriptor_vhost", &t.adopt_descriptor_vhost, &missing);
    find(library, "lws_adopt_socket_vhost", &t.adopt_socket_vhost, &missing);
    find(library, "lws_set_timeout", &t.set_timeout, &missing);
    find(library, "lws_callback_on_writable", &t.callback_on_writable, &missing);
    find(library, "lws_rx_flow_control", &t.rx_flow_control, &missing);
    find(library, "lws_callback_on_writable_all_protocol", &t.callback_on_writable_all_protocol, &missing);
    find(library, "lws_callback_http_dummy", &t.callback_http_dummy, &missing);
    find(library, "lws_write", &t.write, &missing);
    find(library, "lws_close_reason", &t.close_reason, &missing);
    find(library, "lws_hdr_total_length", &t.hdr_total_length, &missing);
    find(library, "lws_hdr_copy", &t.hdr_copy, &missing);
    find(library, "lws_http_get_uri_and_method", &t.http_get_uri_and_method, &missing);
    find(library, "lws_http_transaction_completed", &t.http_transaction_completed, &missing);
    find(library, "lws_add_http_common_headers", &t.add_http_common_headers, &missing);
    find(library, "lws_add_http_header_by_name", &t.add_http_header_by_name, &missing);
    find(library, "lws_finalize_write_http_header", &t.finalize_write_http_header, &missing);
    find(library, "lws_frame_is_binary", &t.frame_is_binary, &missing);
    find(library, "lws_is_final_fragment", &t.is_final_fragment, &missing);
    find(library, "lws_remaining_packet_payload", &t.remaining_packet_payload, &missing);
    if (!missing.empty()) {
        // The handle is closed on a missing symbol; the pointers already in t point into the
        // closed library and go out of scope with t.
        dlclose(library);
        failure = "the libwebsockets library found (" LV_LWS_SONAME ") lacks " + missing +
                  ": it is not the version this program was built with. Reinstall it with: sudo apt-get install "
                  "--reinstall " LV_LWS_PACKAGE;
        *error = failure;
        return nullptr;
    }
    table = t;
    loaded = true;
    return &table;
}

}  // namespace lv::web
