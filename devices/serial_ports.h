// The serial-port probe of the connection dialog: which port names can be
// opened right now.
//
// Names tried: "COM1".."COM64" (through the usual mapping, "COM" + n ->
// ttyS(n-1)) and every port the system names itself under the device
// folder: USB adapters ttyUSB<n>, modems and boards ttyACM<n>, Bluetooth
// serial links rfcomm<n>. Each is opened as the data port is opened
// (non-blocking, no controlling terminal) and closed at once. Nothing is
// ever written, and the line settings are left alone, so a port that
// another program uses is not disturbed; a port held by one (advisory lock
// or the terminal's exclusive mode, as our own data port is held) counts as
// not opening and is not listed.
//
// ttyS nodes exist for every possible UART whether or not one is fitted: a
// ttyS port is listed only when the kernel reports a UART behind it, or when
// it is a terminal of another kind (a pseudo-terminal linked in its place).
#pragma once

#include <string>
#include <vector>

namespace lv {

// How many "COM" names the probe tries.
constexpr int comPortCount = 64;

// ---- pure pieces -----------------------------------------------------------
// Whether a device-folder entry is a port the system names itself: "ttyUSB",
// "ttyACM" or "rfcomm" followed by decimal digits only.
bool isSystemPortName(const std::string& entry);
// The names to try, in the order listed: "COM1".."COM<comCount>", then the
// system's own port names among entries (rfcomm, then ttyACM, then ttyUSB;
// by number within each kind). Duplicates in entries appear once.
std::vector<std::string> serialPortCandidates(const std::vector<std::string>& entries, int comCount = comPortCount);
// The device file the probe opens for name when the devices live in
// deviceFolder: the data port's own mapping (serialDevicePath), its "/dev"
// part replaced by deviceFolder. Absolute names stay as they are. Empty for
// names that cannot be a port.
std::string serialProbePath(const std::string& name, const std::string& deviceFolder);
// Whether name is one of the "COM" + n names (their ports are UART nodes).
bool isComPortName(const std::string& name);

// ---- the probe ---------------------------------------------------------------
// The entry names of deviceFolder (empty when it cannot be read).
std::vector<std::string> deviceFolderEntries(const std::string& deviceFolder);
// Whether the port at path opens now and is free: a terminal that opens
// non-blocking without becoming our controlling terminal, is not held by
// another program, and, when uartNode, has a UART behind it (or is a
// terminal of another kind). Closed again before returning.
bool serialPortOpens(const std::string& path, bool uartNode);
// The names among names whose ports open (serialPortOpens at
// serialProbePath), in the order given.
std::vector<std::string> probeSerialPorts(const std::vector<std::string>& names, const std::string& deviceFolder);
// The dialog's probe: the candidates of deviceFolder, and also extraName
// (the port chosen before, when it is none of them and names a port), each
// kept when it opens. ownOpenName, the port we hold open ourselves, is
// listed without being probed (it is added like extraName when it is none
// of the candidates); a candidate naming the same device file is its
// place in the list.
std::vector<std::string> findSerialPorts(const std::string& deviceFolder = "/dev", const std::string& extraName = {},
                                         const std::string& ownOpenName = {});

}  // namespace lv
