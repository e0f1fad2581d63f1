// The serial frame transport: one 20-byte frame every 24 ms on the data port
// (0xFF, channels 1..18 from serialLevels clamped to 0..254, frameTail).
//
// Everything here runs on the main thread. The port is a non-blocking
// terminal descriptor: opening never waits for the line, a frame is one
// write, and a line that falls behind loses whole frames instead of queueing
// them. A port whose device goes away (hang-up) is closed, serialOpen drops
// to 0, and the serial service opens it again by the same name when it
// comes back.
#pragma once

#include <string>

class QObject;

namespace lv {

// Opens the data port with 9600 8N1, no flow control; serialOpen = 1 on
// success. Any port open before is closed first. False (silently, serialOpen
// = 0) when the name is unusable or the port cannot be opened (absent, not a
// terminal, or held by another program). The name stays the wanted port
// (unless it cannot name a port at all): the service keeps trying it.
bool openDataPort(const std::string& name);
// Closes the data port at once (queued output is dropped) and releases it;
// serialOpen = 0. The port is no longer wanted until the next open.
void closeDataPort();
// Sends one frame when serialEnabled = 1 and the port is open (the service's
// 24 ms timer calls it).
void serialTick();

// ---- the serial service ---------------------------------------------------
// Started once by the application with the object that owns its timers.
// It runs the 24 ms frame timer only while serialEnabled = 1 and the port is
// open, and while serialEnabled = 1 and the wanted port is closed it tries
// to open it again every 2 s.
void startSerialService(QObject* parent);
// Call after changing serialEnabled or portName: a new portName re-opens
// the port (when a port is wanted), and the timers follow serialEnabled.
void serialSettingsChanged();
// True while the frame timer / the reconnect timer runs (tests).
bool serialFramesRunning();
bool serialReconnecting();
// Called by the port code whenever the port opened, closed or went away.
void serialPortChanged();
// Whether a port is wanted (opened and not closed since) and its name.
bool serialPortWanted();
const std::string& serialWantedName();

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
