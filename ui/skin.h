// Skins: the panel picture (image 80) with the labels of the current
// language drawn on it in the skin's text colour, and the knob-dot picture
// (image 15). Main thread only.
//
// A skin n (n >= 1) is "Files/Cover/Panel<n>.png" (443 x 420), the dot
// "Files/Pointers/Pointer<n>.png" and the colour "skincolor_<n>" of the
// settings (`skinColours`; an empty one means the skin's own colour). Skin 0
// is the built-in panel (image 81) and dot with white labels.
#pragma once

#include <Qt>
#include <string>
#include <string_view>

class QImage;
class QLabel;
class QPainter;
class QString;

namespace lv {

struct Rgb {
    int r = 255;
    int g = 255;
    int b = 255;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Colour of the panel labels and of the repeat counter (gadget 19).
extern Rgb skinTextColour;

// Reads "RRR,GGG,BBB" at fixed places: characters 1..3, 5..7 and 9..11
// (counting from 1), each the decimal number those characters start with
// (0 if none), limited to 0..255. So "0,128,255" gives (0, 8, 5).
Rgb parseSkinTextColour(std::string_view text);

// The two files of skin n, relative to the working directory.
std::string panelFileName(int skin);
std::string pointerFileName(int skin);

// One panel label: uiTexts slot, rectangle on the panel, alignment.
// `effectsSlot` >= 0 replaces `slot` while light effects play.
struct PanelLabel {
    int slot;
    int effectsSlot;
    int x, y, width, height;
    Qt::AlignmentFlag align;
};
constexpr int panelLabelCount = 26;
extern const PanelLabel panelLabels[panelLabelCount];

// The uiTexts slot a label shows with effects playing or not.
inline int labelSlot(const PanelLabel& label, bool effectsOn) {
    return effectsOn && label.effectsSlot >= 0 ? label.effectsSlot : label.slot;
}

// One line of text at the top of the rectangle (x, y, width, height),
// aligned left, centred or right, cut off at the rectangle's edges, in the
// painter's font and pen.
void drawTextInRect(QPainter& painter, int x, int y, int width, int height, const QString& text,
                    Qt::AlignmentFlag alignment);

// Draws every label of the table onto panel (uiTexts of the moment) with
// font 3 in colour. Nothing happens to a null picture.
void drawPanelLabels(QImage& panel, Rgb colour, bool effectsOn);

// Gives a text gadget (the repeat counter, gadget 19) the skin's text
// colour over a transparent background.
void applySkinColour(QLabel* label);

// What applySkin asks of the other controls; each is optional.
struct SkinHandlers {
    void (*redrawSliders)() = nullptr;           // sliders 20..51 over the new panel
    void (*setKnobDots)() = nullptr;             // knobs 10, 11 take image 15
    void (*checkSkinItem)(int menuItem) = nullptr;  // tick 300 + n in the skin menu
};
extern SkinHandlers skinHandlers;

// The label colour a shipped skin asks for: the text field "skincolor" of
// its panel picture ("RRR,GGG,BBB"), else white.
std::string shippedSkinColour(int skin);

// Every skin whose panel lies in Files/Cover (Panel1.png, Panel2.png, ... up
// to the first missing one) is offered: skinCount grows to their number
// when it is smaller, and each offered skin without a colour in the
// settings gets its own (shippedSkinColour). Called at start after the
// settings are read, before the menu is built.
void useShippedSkins();

// Applies skin `cover`: loads its panel into image 80 (0: the built-in
// panel; a missing, unreadable or wrongly sized file keeps the panel in
// use), draws the labels in the current language and the skin's colour,
// repaints window 0, has the sliders redrawn, loads its pointer into image
// 15 (0: the built-in dot; a missing one keeps the dot in use) and hands it
// to the knobs, recolours gadget 19 if it exists, styles the menu and the
// dialogs in the skin's colours and has the menu tick `menuItem` (300 +
// cover). A picture file unchanged since it was last decoded is not decoded
// again (a language change or an effect start applies the skin anew).
void applySkin(int cover, int menuItem);

// Forgets the loaded skin and the pictures kept: the next applySkin starts
// from image 81 and the built-in dot again (start-up state, for the tests).
void resetSkin();

}  // namespace lv
