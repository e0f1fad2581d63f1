// libwebsockets, loaded the first time the page starts. Linked at start it
// would bring its TLS libraries (about 1.7 MB resident) into every run of the
// engine, page or not. The types come from its header; the functions from
// the library named when the program was built.
#pragma once

#include <libwebsockets.h>

#include <string>

namespace lv::web {

struct Lws {
    decltype(&::lws_create_context) create_context;
    decltype(&::lws_context_destroy) context_destroy;
    decltype(&::lws_set_log_level) set_log_level;
    decltype(&::lws_service) service;
    decltype(&::lws_cancel_service) cancel_service;
    decltype(&::lws_get_vhost_by_name) get_vhost_by_name;
    decltype(&::lws_adopt_descriptor_vhost) adopt_descriptor_vhost;
    decltype(&::lws_adopt_socket_vhost) adopt_socket_vhost;
    decltype(&::lws_set_timeout) set_timeout;
    decltype(&::lws_callback_on_writable) callback_on_writable;
    decltype(&::lws_rx_flow_control) rx_flow_control;
    decltype(&::lws_callback_on_writable_all_protocol) callback_on_writable_all_protocol;
    decltype(&::lws_callback_http_dummy) callback_http_dummy;
    decltype(&::lws_write) write;
    decltype(&::lws_close_reason) close_reason;
    decltype(&::lws_hdr_total_length) hdr_total_length;
    decltype(&::lws_hdr_copy) hdr_copy;
    decltype(&::lws_http_get_uri_and_method) http_get_uri_and_method;
    decltype(&::lws_http_transaction_completed) http_transaction_completed;
    decltype(&::lws_add_http_common_headers) add_http_common_headers;
    decltype(&::lws_add_http_header_by_name) add_http_header_by_name;
    decltype(&::lws_finalize_write_http_header) finalize_write_http_header;
    decltype(&::lws_frame_is_binary) frame_is_binary;
    decltype(&::lws_is_final_fragment) is_final_fragment;
    decltype(&::lws_remaining_packet_payload) remaining_packet_payload;
};

// The library's functions, loaded once (main thread); null with the reason,
// in words for the user, when it cannot be loaded.
const Lws* loadLws(std::string* error);

}  // namespace lv::web
