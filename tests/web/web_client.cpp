/*
 * Blocking loopback client helpers for the page's tests. connectTo opens sockets, sendAll writes
 * them, and the deadline-bound receiveSome does every read. request and get send one raw HTTP
 * request, read the head up to its blank line, then read as much body as content-length announces.
 * openSocket does the same for a WebSocket upgrade and keeps the descriptor only on a 101 answer.
 * sendFrame and readFrame then exchange frames on that descriptor, and the caller closes it.
 */
#include "web_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace webtest {

using Clock = std::chrono::steady_clock;

// Binds port 0 so the kernel picks a free loopback port, then reads the port back with
// getsockname. The socket is closed before returning so the caller can bind that port itself. A
// failed bind or getsockname gives 0.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        close(fd);
        return 0;
    }
    // getsockname fills sin_port in network byte order, hence ntohs.
    const int port = ntohs(a.sin_port);
    close(fd);
    return port;
}

int connectTo(int port, const std::string& from) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // With a non-empty `from`, the socket is bound to that local address before connecting, so the
    // server sees it as the peer. An unparsable address, a failed bind or a failed connect closes
    // the socket and gives -1.
    if (!from.empty()) {
        sockaddr_in f{};
        f.sin_family = AF_INET;
        if (inet_pton(AF_INET, from.c_str(), &f.sin_addr) != 1 || bind(fd, reinterpret_cast<sockaddr*>(&f), sizeof f) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A successful connect is enough. The connection is closed at once, without sending anything.
bool listening(int port) {
    const int fd = connectTo(port);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may write fewer bytes than asked, so the loop advances by what was written.
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE, and 0 or
        // an error gives false.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Up to `want` bytes (or what comes before the limit / close).
std::string receiveSome(int fd, size_t want, Clock::time_point until) {
    std::string out;
    char buf[4096];
    // Each pass recomputes the time left until `until` and polls for that long. A passed deadline,
    // a poll time-out or error, end of stream or a recv error ends the loop with whatever has
    // arrived.
    while (out.size() < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        // min stops the read at `want` bytes, so bytes meant for the next reader stay in the
        // socket (a frame's payload after its header, for example).
        const ssize_t n = recv(fd, buf, std::min(sizeof buf, want - out.size()), 0);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

// SIZE_MAX as `want` means only the deadline or the peer closing ends the read.
std::string receiveAll(int fd, std::chrono::milliseconds limit) { return receiveSome(fd, SIZE_MAX, Clock::now() + limit); }

std::string request(int port, const std::string& raw, const std::string& from) {
    const int fd = connectTo(port, from);
    if (fd < 0) return {};
    sendAll(fd, raw);
    // The answer's head, then as much body as it announces.
    std::string got;
    const auto until = Clock::now() + std::chrono::seconds(5);
    // Reading one byte at a time stops exactly at the head's end, so the body count below starts
    // from what follows "\r\n\r\n".
    while (got.find("\r\n\r\n") == std::string::npos) {
        const std::string more = receiveSome(fd, 1, until);
        if (more.empty()) break;
        got += more;
    }
    const size_t head = got.find("\r\n\r\n");
    if (head != std::string::npos) {
        size_t length = 0;
        // Only the lower-case spelling with one space is matched, and only before the head's end;
        // +16 skips the 16 characters of "content-length: ". For example, "content-length: 12"
        // with nothing read past the head asks for 12 more bytes.
        const size_t at = got.find("content-length: ");
        if (at != std::string::npos && at < head) length = std::strtoul(got.c_str() + at + 16, nullptr, 10);
        const size_t have = got.size() - head - 4;
        // The body read shares the same 5 s deadline as the head read.
        if (length > have) got += receiveSome(fd, length - have, until);
    }
    close(fd);
    return got;
}

std::string get(int port, const std::string& path, const std::string& host, const std::string& headers) {
    // The extra header lines go between Host and "Connection: close". That last header asks the
    // server to close once it has answered.
    return request(port, "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers + "Connection: close\r\n\r\n");
}

int status(const std::string& answer) {
    // The answer must start with "HTTP/1.1 ", and atoi reads the digits after those 9 characters.
    // "HTTP/1.1 403 Forbidden" gives 403; anything else gives 0.
    if (answer.rfind("HTTP/1.1 ", 0) != 0) return 0;
    return std::atoi(answer.c_str() + 9);
}

int openSocket(int port, const std::string& host, const std::string& origin, const std::string& cookie,
               const std::string& protocol) {
    const int fd = connectTo(port);
    if (fd < 0) return -1;
    std::string r = "GET /ws HTTP/1.1\r\nHost: " + host +
                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                    "Sec-WebSocket-Version: 13\r\n";
    if (!protocol.empty()) r += "Sec-WebSocket-Protocol: " + protocol + "\r\n";
    if (!origin.empty()) r += "Origin: " + origin + "\r\n";
    if (!cookie.empty()) r += "Cookie: " + cookie + "\r\n";
    sendAll(fd, r + "\r\n");
    std::string head;
    const auto until = Clock::now() + std::chrono::seconds(5);
    // Byte-wise reading stops right after the head, so any frame the server sends just after the
    // 101 stays in the socket for readFrame.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const std::string more = receiveSome(fd, 1, until);
        if (more.empty()) break;
        head += more;
    }
    // Only a head starting with "HTTP/1.1 101" keeps the socket. Another status, or a time-out
    // with no head, closes it.
    if (head.rfind("HTTP/1.1 101", 0) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendFrame(int fd, const std::string& payload, bool binary) {
    std::string f;
    // 0x81 and 0x82 are a final text and a final binary frame. Client frames set the mask bit,
    // append four mask bytes, and XOR payload byte i with mask[i % 4].
    f += static_cast<char>(binary ? 0x82 : 0x81);
    const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
    if (payload.size() < 126) {
        f += static_cast<char>(0x80 | payload.size());
    } else {
        // Payloads of 126 bytes or more use marker 126 followed by a 16-bit big-endian length. A
        // 300-byte payload gives 0xFE 0x01 0x2C.
        f += static_cast<char>(0x80 | 126);
        f += static_cast<char>(payload.size() >> 8);
        f += static_cast<char>(payload.size() & 255);
    }
    f.append(reinterpret_cast<const char*>(mask), 4);
    for (size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ mask[i % 4]);
    return sendAll(fd, f);
}

std::string readFrame(int fd, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    for (;;) {
        // Reads the 2 header bytes, then the extended length (2 bytes after 126, 8 after 127, high
        // byte first), then the payload, all against one deadline. No mask key is read, so frames
        // are taken as unmasked.
        const std::string h = receiveSome(fd, 2, until);
        if (h.size() < 2) return {};
        size_t length = static_cast<unsigned char>(h[1]) & 0x7f;
        if (length == 126) {
            const std::string e = receiveSome(fd, 2, until);
            if (e.size() < 2) return {};
            length = (static_cast<unsigned char>(e[0]) << 8) | static_cast<unsigned char>(e[1]);
        } else if (length == 127) {
            const std::string e = receiveSome(fd, 8, until);
            if (e.size() < 8) return {};
            length = 0;
            for (char c : e) length = (length << 8) | static_cast<unsigned char>(c);
        }
        const std::string payload = receiveSome(fd, length, until);
        if (payload.size() < length) return {};
        const int opcode = static_cast<unsigned char>(h[0]) & 0x0f;
        // A close frame or any short read gives an empty string. Frames with any opcode other than
        // text are read in full and skipped, and the loop goes on to the next frame.
        if (opcode == 8) return {};   // close
        if (opcode == 1) return payload;
    }
}

long residentKb(int pid) {
    // Looks for the line starting with "VmRSS:" in /proc/<pid>/status. atol skips the spaces after
    // the 6-character label and stops at " kB". A missing process or line gives 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace webtest
