// The serial frame transport: one 20-byte frame every 24 ms on the data port
// (0xFF, channels 1..18 from serialLevels clamped to 0..254, frameTail).
//
// The frames are made and written by a thread of its own, the frame clock,
// which also opens and closes the port: the main thread only tells it what
// changed (a port chosen or given up, serial output switched), so nothing
// the window or the engine does can hold up a frame. The port is a
// non-blocking terminal descriptor: opening never waits for the line, a
// frame is one write, and a line that falls behind loses whole frames
// instead of queueing them. A port whose device goes away (hang-up) is
// closed, serialOpen drops to 0, and the clock opens it again by the same
// name when it comes back.
#pragma once

#include <string>

class QObject;

namespace lv {

// ---- the port itself --------------------------------------------------------
// Called by the one thread that owns the port: the frame clock while it
// runs, otherwise the caller (tests, tools).

// Opens the data port with 9600 8N1, no flow control; serialOpen = 1 on
// success. Any port open before is closed first. False (silently, serialOpen
// = 0) when the name is unusable or the port cannot be opened (absent, not a
// terminal, or held by another program). The name stays the wanted port
// (unless it cannot name a port at all): the clock keeps trying it.
bool openDataPort(const std::string& name);
// Closes the data port at once (queued output is dropped) and releases it;
// serialOpen = 0. The port is no longer wanted until the next open.
void closeDataPort();
// Sends one frame when serialEnabled = 1 and the port is open (the frame
// clock calls it every 24 ms). The rest of a frame the line took only in
// part goes first.
void serialTick();

// ---- the frame clock (the serial service) -----------------------------------
// Started once by the application; the reports of the port reach
// serialReportHook on the thread of `owner` (the main thread), and the clock
// stops when the owner goes. While serialEnabled = 1 and the port is open it
// sends a frame every 24 ms (one wake-up per frame, on deadlines of its own
// clock); while serialEnabled = 1 and the wanted port is closed it tries to
// open it again every 2 s; otherwise it sleeps until told something.
void startSerialService(QObject* owner);
// Stops the clock and closes the port on its thread; waits for that at most
// `limitMs` (a port stuck in its driver is left to the end of the process).
void stopSerialService(int limitMs = 200);
// Main thread: the data port by name, or none. Done by the clock while it
// runs (the call returns at once; serialOpen and the report follow), here
// and now otherwise.
void useDataPort(const std::string& name);
void releaseDataPort();
// Call after changing serialEnabled or portName: a new portName re-opens
// the port (when a port is wanted), and the clock follows serialEnabled.
void serialSettingsChanged();
// True while the clock sends frames / tries the port again (tests).
bool serialFramesRunning();
bool serialReconnecting();
// Whether a port is wanted (opened and not closed since) and its name; any
// thread.
bool serialPortWanted();
std::string serialWantedName();

// The device file for a port name: "COM" + n (n >= 1) -> "/dev/ttyS" + (n-1);
// an absolute path stays as it is; any other name is a device under /dev
// ("ttyUSB0" -> "/dev/ttyUSB0"). Empty for names that cannot be a port:
// empty names, "COM0", paths with "." or ".." parts or empty parts, control
// characters.
std::string serialDevicePath(const std::string& name);

// Bytes of a frame the line took only in part, waiting to follow (tests
// watch that a stalled line does not make this grow).
long long serialPendingBytes();

// At most this many bytes ever wait in the program for the line (in fact
// never more than one frame's rest): a full line drops frames instead.
constexpr int serialBacklogLimit = 60;

}  // namespace lv
