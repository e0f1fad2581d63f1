// The pop-up menu, the connection dialog, the file dialog and the message
// boxes in the skin's colours: the panel's face, made darker, as their
// background and the skin's label colour as their text, so that they belong
// to the panel they open from. A light skin (silver) gives light ones.
#pragma once

#include <QColor>
#include <QString>

class QImage;
class QPainter;
class QStyleOption;

namespace lv {

// The colour of the panel's plain top plate: the mean of a strip along its
// top edge that no label, knob or button covers. Grey for a null picture.
QColor panelFaceColour(const QImage& panel);

// The colours the menu and dialogs take from a face and a label colour.
struct SkinStyleColours {
    QColor background;   // menu and dialog
    QColor text;         // the label colour (or black / white where it would not read)
    QColor field;        // lists, text fields
    QColor button;       // push and tool buttons
    QColor border;
    QColor selected;     // the entry under the pointer, the selection
    QColor dim;          // disabled entries
};
SkinStyleColours skinStyleColours(QColor face, QColor label);

// The style sheet for those colours (menus, dialogs, the connection
// dialog's window and their controls; nothing of the main window).
QString skinStyleSheet(const SkinStyleColours& colours);

// Gives the whole application the style sheet of the current panel
// (image 80) and label colour (skinTextColour), and its style, which draws
// the check boxes in those colours. Called by applySkin.
void applySkinStyle();
// The colours applySkinStyle last gave.
const SkinStyleColours& currentSkinStyleColours();
// Draws a check box's box in the current colours: the field with a border,
// and, when ticked, a tick in the text colour. False for no option or
// painter. Styles of single widgets call it for PE_IndicatorCheckBox.
bool drawSkinCheckBox(const QStyleOption* option, QPainter* painter);
// The name of the platform's style that the skin's style builds on (for
// styles of single widgets that build on it too).
QString baseStyleName();

}  // namespace lv
