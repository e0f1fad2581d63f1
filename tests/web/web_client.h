// A plain HTTP and WebSocket client for the control page's tests: raw
// sockets on loopback, so that a test can send what no browser would.
#pragma once

#include <chrono>
#include <string>

namespace webtest {

// A TCP port on 127.0.0.1 that nothing listens on just now.
int freePort();

// A connected socket to 127.0.0.1:port, -1 when none; from the loopback
// address `from` ("127.0.0.2": another machine, as the server sees it).
int connectTo(int port, const std::string& from = {});
// Whether something accepts connections there.
bool listening(int port);

// Sends everything; false when the peer went away.
bool sendAll(int fd, const std::string& bytes);
// What arrives until the peer closes or `limit` passes.
std::string receiveAll(int fd, std::chrono::milliseconds limit);

// One request, the whole answer (the server closes or 5 s pass).
std::string request(int port, const std::string& raw, const std::string& from = {});
// "GET path" with these extra header lines ("Name: value\r\n" each).
std::string get(int port, const std::string& path, const std::string& host, const std::string& headers = {});
// The status code of an answer ("HTTP/1.1 403 ..." gives 403), 0 for none.
int status(const std::string& answer);

// A WebSocket to /ws: -1 when the upgrade was refused.
int openSocket(int port, const std::string& host, const std::string& origin, const std::string& cookie = {},
               const std::string& protocol = "lumivexor");
// One masked text (or binary) frame.
bool sendFrame(int fd, const std::string& payload, bool binary = false);
// The next text frame's payload, empty on close or time-out.
std::string readFrame(int fd, std::chrono::milliseconds limit);

// The resident memory of a process in kB (VmRSS), 0 when unknown.
long residentKb(int pid);

}  // namespace webtest
