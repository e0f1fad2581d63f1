// The round panel buttons 5 (all channels off), 6 (power), 8 (extension
// panel) and 9 (battery level), the glow areas behind them, the panel's own
// mouse handling, and the commands of buttons 5, 8, 9 and 15. The buttons
// are plain picture gadgets lit from here; main thread only.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>

class QWidget;

namespace lv {

// ---- state (main thread) ----------------------------------------------------
extern int pauseLit;             // 1 while button 5 shows image 10
extern int extensionPanelOpen;   // 1 while the window is 420 high (image 13 on button 8)
// One byte per glow area 0..4: 1 while the area shows its glow. Area 2 lies
// under button 8 beside area 3 and is never lit.
extern std::array<uint8_t, 5> glowLit;
// All three back to their start (0).
void resetPanelButtons();

// ---- layout -----------------------------------------------------------------
struct PanelSpot {
    int gadget;
    int x, y, width, height;
};
// Glow areas: disabled picture gadgets that only ever show image 2.
constexpr PanelSpot glowAreas[] = {
    {0, 38, 23, 51, 50},     // behind button 5
    {1, 356, 23, 51, 50},    // behind button 6
    {2, 122, 138, 51, 50},   // behind button 8, never lit
    {3, 121, 138, 51, 50},   // behind button 8
    {4, 272, 138, 51, 50},   // behind button 9
};
constexpr PanelSpot roundButtons[] = {
    {5, 34, 20, 58, 55},     // all channels off; image 10 while on
    {6, 353, 20, 58, 55},    // power; image 11 from the start
    {8, 118, 138, 58, 52},   // extension panel; image 13 while open
    {9, 269, 139, 58, 52},   // battery request; image 14 while pressed
};
// The glow areas that light up under the pointer, each with its button.
constexpr int litGlowAreas[] = {0, 1, 3, 4};

// Creates the glow areas 0..4 and then the round buttons 5, 6, 8, 9 as
// children of the main window; button 6 shows image 11.
void createRoundButtons(QWidget* mainWindow);
// At start-up, for the saved window height: 420 opens the extension panel
// (flag and image 13), anything else closes it. The height itself is the
// window's business.
void showExtensionPanelState(int windowHeight);

// ---- the pointer ------------------------------------------------------------
// 1 if the screen position lies inside the gadget's rectangle, 0 outside
// it and for a gadget that does not exist.
int pointerOver(int gadget, QPoint global);
// The same for the pointer's current screen position.
int pointerOver(int gadget);

enum PanelMessage : int { panelMouseMove = 0, panelLeftDown = 1, panelLeftUp = 2 };
// The panel's own handling of the mouse anywhere in the main window (global
// pointer position). Mouse move: the glow areas follow the pointer. Left up:
// ends a battery request over the battery area. Left down is not handled
// here (returns 0): the window starts its drag from any free spot.
int panelMouse(int message, QPoint global);
// The same with the signatures of the main window's mouse handlers.
void panelMouseMoved(QPoint global);
void panelLeftReleased(QPoint global);

// ---- commands ---------------------------------------------------------------
void toggleAllChannelsOff();   // button 5
void togglePowerLight();       // button 6 (before the exit): image 11 off or on
void toggleExtensionPanel();   // button 8
void batteryRequest();         // button 9
void pickEffectFile();         // button 15

// The open-file requester pickEffectFile shows: title, name filters (the
// first is selected); returns the chosen path, empty when cancelled. The
// default is Qt's own (non-native) file dialog.
using OpenFileRequester = QString (*)(QWidget* parent, const QString& title, const QStringList& filters);
void setOpenFileRequester(OpenFileRequester requester);   // null: the default
QString fileDialogRequester(QWidget* parent, const QString& title, const QStringList& filters);

// "text|pattern|text|pattern..." (patterns separated by ';') as Qt name
// filters, "text (pattern pattern)"; patterns the text already shows in
// brackets at its end are not repeated. A text without pattern is dropped.
QStringList effectFileFilters(const std::string& filter);
// Everything after the last '\' or '/'.
std::string fileNameOnly(const std::string& path);

}  // namespace lv
