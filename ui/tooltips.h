// Tooltips of the main window's gadgets. They exist only while the tooltip
// button (17) is on: the Tips command registers every gadget of the table
// below with its text, or removes them all. Texts come from the interface
// texts (uiTexts) and, for the channel sliders, from channelWord. Qt shows
// them itself (QWidget::toolTip). Main thread only.
#pragma once

#include <QString>
#include <string>

class QFontMetrics;

namespace lv {

constexpr int tooltipMaxWidth = 180;   // longer texts wrap

// Every gadget that carries a tooltip while tooltips are on, with the
// uiTexts slot of its text; channelSlot marks the channel sliders, whose
// texts are numbered (channelTooltip).
constexpr int channelSlot = -1;
struct TooltipEntry {
    int gadget;
    int slot;
};
constexpr TooltipEntry tooltipTable[] = {
    {5, 0},   {6, 1},   {8, 3},   {9, 4},   {10, 5},  {11, 6},  {12, 7},  {14, 8},  {15, 9},
    {16, 10}, {17, 11}, {18, 12}, {20, 13}, {21, 14}, {22, 15}, {23, 16}, {24, 17}, {25, 18},
    {26, 19}, {27, 20}, {28, 21}, {29, 22}, {30, 56}, {31, 57}, {32, 54}, {33, 55}, {34, channelSlot},
    {35, channelSlot}, {36, channelSlot}, {37, channelSlot}, {38, channelSlot}, {39, channelSlot},
    {40, channelSlot}, {41, channelSlot}, {42, channelSlot}, {43, channelSlot}, {44, channelSlot},
    {45, channelSlot}, {46, channelSlot}, {47, channelSlot}, {48, channelSlot}, {49, channelSlot},
    {50, channelSlot}, {51, channelSlot}, {95, 2},  {96, 2},  {97, 27}, {98, 28},
};

// The number channel slider 33 + i (i = 1..18) shows in display mode mode:
// i, except that mode 3 numbers the first nine 9 down to 1.
int channelNumber(int i, int mode);
// A word with "%1" takes the number there ("Channel %1"); any other word
// follows the number and a blank ("13 канал").
QString channelTooltipText(int i, int mode, const std::string& word);
// The tooltip of channel slider 33 + i in the current mode with channelWord.
QString channelTooltip(int i);
// The tooltip text of a gadget from the table, in the current language and
// mode; empty for a gadget without one.
QString tooltipText(int gadget);

// Registers the gadget's tooltip (or replaces its text). Nothing for a
// gadget that does not exist.
void addTooltip(int gadget, const QString& text);
// Unregisters it; nothing for a gadget without one.
void removeTooltip(int gadget);
// Changes the text of a registered tooltip; nothing for any other gadget.
void updateTooltip(int gadget, const QString& text);
// Whether the gadget's tooltip is registered, and its text as given.
bool tooltipRegistered(int gadget);
QString registeredTooltip(int gadget);

// The Tips command: every tooltip of the table when on is 1, none when 0.
void showTooltips(int on);
// Button 17 was clicked: tipsOn follows its toggle state, and so do the
// tooltips.
void tipsCommand();
// After a change of the display mode: the channel sliders' registered
// tooltips get their new numbers.
void renumberChannelTooltips();
// After a change of language: every registered tooltip gets its new text.
void updateAllTooltips();

// Breaks text at spaces into lines no wider than maxWidth pixels (a single
// longer word keeps a line of its own), joined with '\n'.
QString wrapTooltip(const QString& text, const QFontMetrics& metrics, int maxWidth = tooltipMaxWidth);

}  // namespace lv
