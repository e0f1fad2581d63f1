/*
 * Manages the gadgets' tooltips. A map keyed by gadget number holds each registered gadget's
 * widget and unwrapped text, and every set wraps the text to the tooltip font before handing it to
 * the widget. showTooltips, driven by the tips toggle, registers or clears every entry of
 * tooltipTable. Updates only touch gadgets that are still registered, so texts stay off while tips
 * are off. Channel slider texts carry a number that mode 3 reverses for channels 1 to 9.
 */
#include "ui/tooltips.h"

#include <QFontMetrics>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <map>

#include "app/state.h"
#include "app/ui_texts.h"
#include "ui/image_button.h"
#include "ui/registry.h"

namespace lv {

namespace {

constexpr int tipsButton = 17;

struct Tool {
    QPointer<QWidget> widget;   // the gadget the tooltip belongs to
    QString text;               // as registered, before wrapping
};

std::map<int, Tool>& tools() {
    static std::map<int, Tool> t;
    return t;
}

// The registered tool of a gadget that still exists, or null.
Tool* liveTool(int gadgetNumber) {
    auto it = tools().find(gadgetNumber);
    if (it == tools().end()) return nullptr;
    // An entry goes stale when its widget is destroyed or the registry now returns a different
    // widget for that number; it is dropped so the new gadget is not touched.
    if (!it->second.widget || it->second.widget != gadget(gadgetNumber)) {
        tools().erase(it);   // the gadget went away (or was made again)
        return nullptr;
    }
    return &it->second;
}

void showOn(Tool& tool, const QString& text) {
    tool.text = text;
    tool.widget->setToolTip(wrapTooltip(text, QFontMetrics(QToolTip::font())));
}

}  // namespace

// In mode 3 channels 1..9 count down, so 1 becomes 9 and 9 becomes 1; any other channel keeps its
// number.
int channelNumber(int i, int mode) { return (mode == 3 && i >= 1 && i <= 9) ? 10 - i : i; }

QString channelTooltipText(int i, int mode, const std::string& word) {
    const QString number = QString::number(channelNumber(i, mode));
    QString text = QString::fromStdString(word);
    // "Channel %1": the number where the language puts it; a plain word
    // follows the number.
    if (text.contains(QLatin1String("%1"))) return text.replace(QLatin1String("%1"), number);
    return number + QLatin1Char(' ') + text;
}

QString channelTooltip(int i) { return channelTooltipText(i, currentMode.load(), channelWord.get()); }

QString tooltipText(int gadgetNumber) {
    for (const TooltipEntry& e : tooltipTable) {
        if (e.gadget != gadgetNumber) continue;
        // Channel slots take their number from the gadget's offset past firstChannelSlider - 1, so
        // the first channel slider is channel 1.
        if (e.slot == channelSlot) return channelTooltip(gadgetNumber - (firstChannelSlider - 1));
        return QString::fromStdString(uiTexts[static_cast<size_t>(e.slot)]);
    }
    return {};
}

void addTooltip(int gadgetNumber, const QString& text) {
    QWidget* w = gadget(gadgetNumber);
    if (!w) return;
    Tool& tool = tools()[gadgetNumber];
    tool.widget = w;
    showOn(tool, text);
}

void removeTooltip(int gadgetNumber) {
    Tool* tool = liveTool(gadgetNumber);
    if (!tool) return;
    tool->widget->setToolTip(QString());
    tools().erase(gadgetNumber);
}

void updateTooltip(int gadgetNumber, const QString& text) {
    if (Tool* tool = liveTool(gadgetNumber)) showOn(*tool, text);
}

bool tooltipRegistered(int gadgetNumber) { return liveTool(gadgetNumber) != nullptr; }

QString registeredTooltip(int gadgetNumber) {
    const Tool* tool = liveTool(gadgetNumber);
    return tool ? tool->text : QString();
}

void showTooltips(int on) {
    for (const TooltipEntry& e : tooltipTable) {
        if (on)
            addTooltip(e.gadget, tooltipText(e.gadget));
        else
            removeTooltip(e.gadget);
    }
}

void tipsCommand() {
    tipsOn = toggleState(tipsButton);
    showTooltips(tipsOn.load());
}

void renumberChannelTooltips() {
    for (int i = 1; i <= channelCount; ++i) updateTooltip(firstChannelSlider - 1 + i, channelTooltip(i));
}

void updateAllTooltips() {
    for (const TooltipEntry& e : tooltipTable) updateTooltip(e.gadget, tooltipText(e.gadget));
}

QString wrapTooltip(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString wrapped;
    QString line;
    for (const QString& word : words) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word is put on an empty line even if it is wider than maxWidth, so a single long word
        // is never split or lost.
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= maxWidth) {
            line = longer;
            continue;
        }
        // E.g. with words fitting two to a line, "a b c" gives "a b", a newline, then "c"; the
        // last line gets no trailing newline.
        wrapped += line + QLatin1Char('\n');
        line = word;
    }
    return wrapped + line;
}

}  // namespace lv
