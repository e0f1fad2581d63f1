// The window's numbered objects: pictures, gadgets and fonts. Every part of
// the interface reaches them by these numbers. Main thread only.
#pragma once

#include <QFont>
#include <QImage>

class QWidget;

namespace lv {

// ---- pictures ---------------------------------------------------------------
// The picture registered under number; a null image when there is none.
const QImage& image(int number);
// Registers (or replaces) the picture under number.
void setImage(int number, QImage picture);
// Decodes every built-in picture (PNG with libpng) and registers it under
// its number; picture 81 is also copied to 80, the current panel. False if
// any of them did not decode.
bool loadBuiltInImages();

// ---- gadgets ----------------------------------------------------------------
// Numbered windows: 0 the main window, 84 the connection dialog, 85 the
// About window. Numbered gadgets: the controls of the main window.
QWidget* window(int number);
void registerWindow(int number, QWidget* widget);
QWidget* gadget(int number);
void registerGadget(int number, QWidget* widget);
// The gadget number of a registered widget, -1 for any other.
int gadgetNumber(const QWidget* widget);
// Forgets every window and gadget (they go with their parents).
void forgetGadgets();

// ---- fonts ------------------------------------------------------------------
// Registers the two built-in fonts ("SonyFont", "Synthetique") for this
// process. False when either could not be registered.
bool registerBuiltInFonts();
// Font 1: "SonyFont" 10 pt; font 2: "synthetique" 13 pt, antialiased;
// font 3: "SonyFont" 9 pt (the skin labels).
QFont uiFont(int number);

}  // namespace lv
