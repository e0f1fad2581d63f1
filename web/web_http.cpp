// The page's HTTP side: the request checks (Host, Origin, the session
// cookie), the sessions of logged-in browsers, the log-in with its per
// address slow-down, and the answers with their safety headers, sent from
// memory in 4 kB pieces.
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "web/web_page.h"
#include "web/web_password.h"
#include "web/web_server_state.h"

namespace lv::web::server {

namespace {

constexpr int maxSessions = 32;           // logged-in browsers remembered
constexpr auto sessionLife = std::chrono::hours(12);
constexpr size_t maxLoginPeers = 256;     // addresses whose wrong passwords are remembered

std::string newSession() {
    // 16 random bytes become 32 hex characters, the exact length sessionValid requires. The hex
    // buffer has one more byte for the terminator.
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    char hex[2 * sizeof raw + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    const auto now = Clock::now();
    // Expired sessions are dropped first. If 32 remain, the earliest one pushed is dropped, which
    // logs that browser out.
    sessions.erase(std::remove_if(sessions.begin(), sessions.end(), [&](const Session& s) { return s.expires <= now; }),
                   sessions.end());
    if (sessions.size() >= maxSessions) sessions.erase(sessions.begin());
    sessions.push_back({hex, now + sessionLife});
    return hex;
}


int respond(lws* wsi, HttpSession* s, unsigned status, const char* type, const char* body, size_t length,
            const std::string& cookie = {}) {
    s->answered = true;
    // The body is only pointed to, not copied. It must stay alive until HTTP_WRITEABLE has sent it
    // all, so it is either a static page buffer or conns[wsi].body.
    s->body = body;
    s->length = length;
    s->sent = 0;
    unsigned char buf[LWS_PRE + 2048];
    unsigned char* start = buf + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = buf + sizeof buf - 1;
    const std::string host = header(wsi, WSI_TOKEN_HOST);
    const std::string csp = "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src "
                            "'self' ws://" + host + "; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
    auto add = [&](const char* name, const std::string& value) {
        return L->add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                          reinterpret_cast<const unsigned char*>(value.data()),
                                          static_cast<int>(value.size()), &p, end) == 0;
    };
    // If any header does not fit in the buffer, -1 is returned, which makes the library close the
    // connection.
    if (L->add_http_common_headers(wsi, status, type, length, &p, end) || !add("cache-control:", "no-store") ||
        !add("x-content-type-options:", "nosniff") || !add("content-security-policy:", csp) ||
        !add("x-frame-options:", "DENY") || !add("referrer-policy:", "no-referrer"))
        return -1;
    if (!cookie.empty() && !add("set-cookie:", cookie)) return -1;
    if (s->closeAfter && !add("connection:", "close")) return -1;
    if (L->finalize_write_http_header(wsi, start, &p, end)) return -1;
    // Only the head is written here. The body goes out in 4 kB pieces when the library reports the
    // connection writable.
    L->callback_on_writable(wsi);
    return 0;
}

// An answer made for this request: kept with the connection, whole, until sent.
int respondText(lws* wsi, HttpSession* s, unsigned status, std::string text, const char* type = "application/json",
                const std::string& cookie = {}) {
    // The text is stored with the connection, so it outlives this call. The entry is erased at
    // LWS_CALLBACK_WSI_DESTROY.
    std::string& body = conns[wsi].body;
    body = std::move(text);
    return respond(wsi, s, status, type, body.data(), body.size(), cookie);
}

int refuse(lws* wsi, HttpSession* s, unsigned status, const char* why) {
    s->closeAfter = true;
    return respondText(wsi, s, status, std::string(why) + "\n", "text/plain; charset=utf-8");
}

std::string loginTexts() {
    // loginWords is guarded by the shared mutex. A copy is returned so the lock is released before
    // the JSON is built.
    std::lock_guard<std::mutex> g(shared);
    return loginWords;
}

// The tries of the address a log-in comes from; the table stays small.
LoginTries& triesOf(const std::string& peer, Clock::time_point now) {
    // With the table full and a new address arriving, entries whose wait has ended are removed. If
    // none has ended, the first entry in the table's order is removed, and that address's failures
    // are forgotten.
    if (loginTries.size() >= maxLoginPeers && !loginTries.count(peer)) {
        for (auto it = loginTries.begin(); it != loginTries.end();)
            it = it->second.allowedFrom <= now ? loginTries.erase(it) : std::next(it);
        if (loginTries.size() >= maxLoginPeers) loginTries.erase(loginTries.begin());
    }
    return loginTries[peer];
}

int login(lws* wsi, HttpSession* s) {
    if (!config.needPassword) return respondText(wsi, s, 200, "{\"ok\":true}");
    watchPassword();
    const auto now = Clock::now();
    LoginTries& tries = triesOf(peerOf(wsi), now);
    // While the address must wait, the password is not checked. The answer is 429 with the seconds
    // left, and neither the failure count nor lastCheck changes.
    if (const int wait = loginWait(tries, now))
        return respondText(wsi, s, 429, "{\"ok\":false,\"wait\":" + std::to_string(wait) + "}");
    const auto form = parseForm(std::string_view(s->post, s->postLength));
    const bool right = form && passwordMatches(config.hash, formValue(*form, "password"));
    const int wait = loginResult(&tries, right, Clock::now());
    if (right) {
        // A right password marks this connection trusted, so admitConnection will not evict it.
        // The cookie's Max-Age of 43200 s equals sessionLife of 12 h.
        touch(wsi, true);
        const std::string cookie =
            config.cookie + "=" + newSession() + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=43200";
        return respondText(wsi, s, 200, "{\"ok\":true}", "application/json", cookie);
    }
    // A wrong password answers 403 with the new wait, for example 4 after a third failure in a
    // row.
    return respondText(wsi, s, 403, "{\"ok\":false,\"wait\":" + std::to_string(wait) + "}");
}

int onHttpRequest(lws* wsi, HttpSession* s, const char* uri) {
    *s = HttpSession{};
    // Every answer ends its connection: the next request comes on a new one,
    // whose head web_accept measures before the library reads it.
    s->closeAfter = true;
    touch(wsi);
    if (!hostOk(wsi)) return refuse(wsi, s, 421, "unknown host name");
    watchPassword();
    char* u = nullptr;
    int ulen = 0;
    const int method = L->http_get_uri_and_method(wsi, &u, &ulen);
    const std::string path(uri ? uri : "");
    if (method == LWSHUMETH_POST) {
        s->isPost = true;
        if (!originOk(wsi)) return refuse(wsi, s, 403, "request from another site");
        if (path != "/login") return refuse(wsi, s, 404, "not found");
        const std::string length = header(wsi, WSI_TOKEN_HTTP_CONTENT_LENGTH);
        // A missing length, or one of more than four characters, is refused before any body is
        // read. For example, "10000" is refused with 413 without being parsed.
        if (length.empty() || length.size() > 4 || std::atoi(length.c_str()) > static_cast<int>(maxFormBytes))
            return refuse(wsi, s, 413, "too long");
        // Returning 0 leaves the connection open. The form arrives through LWS_CALLBACK_HTTP_BODY
        // and is answered at BODY_COMPLETION.
        return 0;   // the body follows
    }
    if (method != LWSHUMETH_GET) return refuse(wsi, s, 405, "method not allowed");
    // Static page buffers are passed directly and are not copied into the connection.
    if (path == "/" || path == "/index.html") return respond(wsi, s, 200, "text/html; charset=utf-8", pageHtml().data(), pageHtml().size());
    if (path == "/page.js") return respond(wsi, s, 200, "text/javascript; charset=utf-8", pageScript().data(), pageScript().size());
    if (path == "/page.css") return respond(wsi, s, 200, "text/css; charset=utf-8", pageStyle().data(), pageStyle().size());
    if (path == "/icon.svg" || path == "/favicon.ico")
        return respond(wsi, s, 200, "image/svg+xml", pageIcon().data(), pageIcon().size());
    if (path == "/session") {
        // Anyone may ask for /session. It reports whether the cookie names a live session and
        // includes the log-in texts, so a logged-out browser can show its form.
        const bool in = authorised(wsi);
        if (in && config.needPassword) touch(wsi, true);
        return respondText(wsi, s, 200, std::string("{\"auth\":") + (in ? "true" : "false") + ",\"tx\":" + loginTexts() + "}");
    }
    return refuse(wsi, s, 404, "not found");
}

}  // namespace

// ---- headers ----------------------------------------------------------------
std::string header(lws* wsi, lws_token_indexes token) {
    const int n = L->hdr_total_length(wsi, token);
    // A missing or empty header, or one longer than 4096 bytes, yields an empty string. hdr_copy
    // needs room for a terminator, which the resize then drops.
    if (n <= 0 || n > 4096) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    if (L->hdr_copy(wsi, out.data(), n + 1, token) < 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

bool hostOk(lws* wsi) { return hostAllowed(header(wsi, WSI_TOKEN_HOST), config.hosts, config.port); }
bool originOk(lws* wsi) { return originAllowed(header(wsi, WSI_TOKEN_ORIGIN), header(wsi, WSI_TOKEN_HOST)); }

bool sessionValid(const std::string& token) {
    // The length check comes first. sodium_memcmp compares token.size() bytes and runs in time
    // that does not depend on where the bytes differ.
    if (token.size() != 2 * 16) return false;
    const auto now = Clock::now();
    for (const Session& s : sessions)
        if (s.expires > now && sodium_memcmp(s.token.data(), token.data(), token.size()) == 0) return true;
    return false;
}

bool authorised(lws* wsi) {
    if (!config.needPassword) return true;
    return sessionValid(cookieValue(header(wsi, WSI_TOKEN_HTTP_COOKIE), config.cookie));
}

int httpCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    auto* s = static_cast<HttpSession*>(user);
    switch (reason) {
    case LWS_CALLBACK_WSI_DESTROY: conns.erase(wsi); break;
    // Returning 1 refuses the WebSocket upgrade.
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return 1;   // a WebSocket without our protocol
    case LWS_CALLBACK_HTTP: return onHttpRequest(wsi, s, static_cast<const char*>(in));
    case LWS_CALLBACK_HTTP_BODY:
        touch(wsi);
        // Once an answer has been given, for example a refusal at the headers, any remaining body
        // pieces are ignored.
        if (s->answered) return 0;
        // After the form grows too big, further pieces are dropped and not copied. The 413 is sent
        // only at completion.
        if (s->postLength + len > maxFormBytes) {
            s->postTooBig = true;
        } else {
            std::memcpy(s->post + s->postLength, in, len);
            s->postLength += len;
        }
        return 0;
    case LWS_CALLBACK_HTTP_BODY_COMPLETION:
        if (s->answered) return 0;
        if (s->postTooBig) return refuse(wsi, s, 413, "too long");
        return login(wsi, s);
    case LWS_CALLBACK_HTTP_WRITEABLE: {
        if (!s || !s->body) return 0;
        unsigned char buf[LWS_PRE + 4096];
        // A 10000-byte body goes out as 4096, 4096 and 1808 bytes, and only the last is written as
        // FINAL.
        const size_t n = std::min(s->length - s->sent, static_cast<size_t>(4096));
        std::memcpy(buf + LWS_PRE, s->body + s->sent, n);
        s->sent += n;
        const bool last = s->sent >= s->length;
        if (L->write(wsi, buf + LWS_PRE, n, last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) != static_cast<int>(n))
            return -1;
        if (!last) {
            L->callback_on_writable(wsi);
            return 0;
        }
        s->body = nullptr;
        // Returning -1 closes the connection, which every request asks for through closeAfter.
        if (s->closeAfter) return -1;
        return L->http_transaction_completed(wsi) ? -1 : 0;
    }
    default: break;
    }
    // Every other reason, and the cases that break out of the switch, fall through to the
    // library's default HTTP handling.
    return L->callback_http_dummy(wsi, reason, user, in, len);
}

}  // namespace lv::web::server
