// The connection dialog (window 84): the serial port and whether serial
// output is on, which USB light devices receive output, and the LED board
// type of each on/off device.
//
// Every control takes effect at once; the settings reach the file when the
// dialog is left with "Ok" (or closeConnectionDialog(true), the P key / the
// remote's key 4). The close box only closes the dialog: what was changed is
// already in effect and is saved with the rest at exit.
//
// Opening lists the serial ports: our own open port as it is (it is not
// closed, so frames keep flowing), the others by a probe; portName is
// selected. A wanted port that is not open is closed and tried again.
// Under "Send frames" the dialog tells the port's state. Everything here
// runs on the main thread.
//
// Gadget numbers of the controls:
//   71        the port list (drop-down list of the ports found)
//   82..87    the slot check boxes of slots 0..5 (usbEnabled)
//   88        "RS232 enabled" (serialEnabled)
//   93        "Ok"
//   102..107  the "DIP(V)/SMD( )" board check boxes of slots 0..5 (usbDipLeds)
// The three headings are plain labels without a number.
#pragma once

#include <string>

class QWidget;

namespace lv {

constexpr int connectionWindow = 84;
constexpr int portListGadget = 71;
constexpr int firstSlotBoxGadget = 82;
constexpr int serialBoxGadget = 88;
constexpr int okGadget = 93;
constexpr int firstBoardBoxGadget = 102;

// Builds the dialog anew (an open one is closed first, without saving) as
// a window of the main window (window 0, when there is one), runs the port
// probe and re-opens the data port with portName. Shows it.
void openConnectionDialog();
// Whether the dialog is open.
bool connectionDialogIsOpen();
// Closes the dialog when it is open; saves the settings first when save is
// true. Nothing happens when it is not open.
void closeConnectionDialog(bool save);

// The port's state under "Send frames" again (the port's state changed).
void refreshConnectionDialogPortState();

// Sets hooks.dialogOpen, hooks.setDialogTitle and hooks.setDialogSlotText to
// the dialog's own functions, through which device detection rewrites the
// title and the slot texts. Calls from another thread are carried over to
// the main thread.
void installConnectionDialogHooks();
// The window title and the text of slot s's check box (s = 0..5); nothing
// happens while the dialog is closed.
void setConnectionDialogTitleText(const std::string& text);
void setConnectionDialogSlotText(int slot, const std::string& text);

// Saves the settings for "Ok" and closeConnectionDialog(true). The window
// sets its own (which records its position first); by default
// saveSettings("settings.ini").
extern void (*saveConnectionSettings)();
// The folder whose devices the probe looks at ("/dev"; tests probe a
// scratch folder).
extern std::string connectionDeviceFolder;

}  // namespace lv
