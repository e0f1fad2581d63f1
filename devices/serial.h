// The serial frame transport: one 20-byte frame every 24 ms on the data port
// (0xFF, channels 1..18 from serialLevels clamped to 0..254, frameTail).
//
// Everything here runs on the main thread, whose Qt event loop carries the
// port's writes. Writes never block: if the line falls behind, whole frames
// are dropped instead of queueing without bound. A port whose device goes away
// is closed and serialOpen drops to 0 until the next explicit open.
#pragma once

#include <string>

namespace lv {

// Opens the data port with 9600 8N1, no flow control; serialOpen = 1 on
// success. Any port open before is closed first. False (silently, serialOpen
// = 0) when the name is unusable or the port cannot be opened.
bool openDataPort(const std::string& name);
// Closes the data port; serialOpen = 0.
void closeDataPort();
// Main thread, every 24 ms: sends one frame when serialEnabled = 1 and the
// port is open.
void serialTick();

// The device file for a port name: "COM" + n (n >= 1) -> "/dev/ttyS" + (n-1);
// an absolute path stays as it is; any other name is a device under /dev
// ("ttyUSB0" -> "/dev/ttyUSB0"). Empty for names that cannot be a port:
// empty names, "COM0", paths with "." or ".." parts or empty parts, control
// characters.
std::string serialDevicePath(const std::string& name);

// Bytes queued for the port and not yet handed to the system (tests watch
// that a stalled line does not make this grow).
long long serialPendingBytes();

// Frames are dropped while more than this many bytes wait for the line.
constexpr int serialBacklogLimit = 60;

}  // namespace lv
