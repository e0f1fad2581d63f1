/*
 * Derives the colours of menus and dialogs from the skin and applies them to the whole
 * application. applySkinStyle averages a strip of the panel image into a face colour, turns face
 * and label into a SkinStyleColours set, stores it as the current set and installs the matching
 * style sheet. On its first call it also installs a proxy style over the platform's own style. The
 * proxy's check box painter reads the stored set, so it follows each later apply.
 */
#include "ui/style.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "ui/registry.h"
#include "ui/skin.h"

namespace lv {

namespace {

QColor mixed(QColor a, QColor b, double t) {
    // Linear mix per channel, rounded: t 0 gives a, t 1 gives b; e.g. red 64 mixed toward 0 by
    // 0.35 is lround(64 - 22.4) = 42. Alpha is not carried.
    auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// Perceived brightness, 0..255.
int brightness(QColor c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; }

QString css(QColor c) { return c.name(QColor::HexRgb); }

}  // namespace

QColor panelFaceColour(const QImage& panel) {
    // Below the top bevel, between the screws and the captions of the round
    // buttons, above the name.
    const QRect strip = QRect(110, 3, 220, 5).intersected(panel.rect());
    // Also grey when the panel does not reach the strip's corner, since the intersection is then
    // empty; this keeps n below above zero.
    if (panel.isNull() || strip.isEmpty()) return QColor(64, 64, 64);
    long long r = 0, g = 0, b = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QRgb p = panel.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    // For a panel at least 330 by 8 the strip is 220 x 5, so n is 1100 and each channel is the
    // integer mean.
    const long long n = static_cast<long long>(strip.width()) * strip.height();
    return QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

SkinStyleColours skinStyleColours(QColor face, QColor label) {
    SkinStyleColours c;
    // Threshold on the weighted brightness: a face of (64,64,64) scores 64, dark; (200,200,200)
    // scores 200, light.
    const bool light = brightness(face) >= 140;
    // Dark faces give a darker menu than the panel; light ones keep theirs,
    // a little lighter, as paper.
    c.background = light ? mixed(face, Qt::white, 0.35) : mixed(face, Qt::black, 0.35);
    c.text = label;
    // A label within 100 brightness of the background is replaced by white on a dark background or
    // black on a light one, e.g. label brightness 80 on background 42 becomes white.
    if (std::abs(brightness(c.text) - brightness(c.background)) < 100)
        c.text = brightness(c.background) < 128 ? QColor(Qt::white) : QColor(Qt::black);
    // Fields stand out from the background: lighter on light faces, darker on dark ones.
    c.field = light ? mixed(c.background, Qt::white, 0.6) : mixed(c.background, Qt::black, 0.35);
    // The remaining colours are steps from background toward text, from 0.1 for buttons to 0.45
    // for disabled text, so they keep whatever contrast the text has.
    c.button = mixed(c.background, c.text, 0.1);
    c.border = mixed(c.background, c.text, 0.3);
    c.selected = mixed(c.background, c.text, 0.22);
    c.dim = mixed(c.background, c.text, 0.45);
    return c;
}

QString skinStyleSheet(const SkinStyleColours& c) {
    // Every dialog: QDialog (file dialog, message boxes), the connection
    // dialog and the network lights, plain windows named "connectionDialog"
    // and "networkDialog".
    const QString dialogs[] = {QStringLiteral("QDialog"), QStringLiteral("#connectionDialog"),
                               QStringLiteral("#networkDialog")};
    // Prefixes each comma-separated selector with every dialog selector, e.g. "QLabel, QCheckBox"
    // gives six selectors from "QDialog QLabel" to "#networkDialog QCheckBox"; an empty part gives
    // the dialog selector alone.
    auto each = [&dialogs](const QString& inner) {
        QStringList all;
        for (const QString& d : dialogs)
            for (const QString& part : inner.split(','))
                all << (part.trimmed().isEmpty() ? d : d + QLatin1Char(' ') + part.trimmed());
        return all.join(QStringLiteral(", "));
    };
    QString s;
    s += QStringLiteral(
             "QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0; }"
             "QMenu::item { padding: 4px 22px 4px 28px; background: transparent; }"
             "QMenu::item:selected { background: %4; color: %2; }"
             "QMenu::item:disabled { color: %5; }"
             "QMenu::icon { padding-left: 6px; }"
             "QMenu::indicator { width: 12px; height: 12px; left: 8px; }"
             "QMenu::indicator:unchecked { image: none; border: 2px solid transparent; }"
             "QMenu::indicator:checked { image: none; background: %2; border: 2px solid %1; border-radius: 6px; }"
             "QMenu::separator { height: 1px; background: %3; margin: 4px 10px; }")
             .arg(css(c.background), css(c.text), css(c.border), css(c.selected), css(c.dim));
    // each(QString()) yields just the three dialog selectors, since splitting an empty string
    // gives one empty part.
    s += each(QString()) + QStringLiteral(" { background: %1; color: %2; }").arg(css(c.background), css(c.text));
    s += each(QStringLiteral("QLabel, QCheckBox, QRadioButton")) +
         QStringLiteral(" { color: %1; background: transparent; }").arg(css(c.text));
    s += each(QStringLiteral("QPushButton, QToolButton")) +
         QStringLiteral(" { background: %1; color: %2; border: 1px solid %3; border-radius: 3px; padding: 2px 10px; }")
             .arg(css(c.button), css(c.text), css(c.border));
    s += each(QStringLiteral("QToolButton")) + QStringLiteral(" { padding: 2px; }");
    s += each(QStringLiteral("QPushButton:hover, QToolButton:hover, QPushButton:default")) +
         QStringLiteral(" { background: %1; }").arg(css(c.selected));
    s += each(QStringLiteral("QPushButton:pressed, QToolButton:pressed")) +
         QStringLiteral(" { background: %1; }").arg(css(c.border));
    s += each(QStringLiteral("QPushButton:disabled, QToolButton:disabled, QLabel:disabled, QCheckBox:disabled")) +
         QStringLiteral(" { color: %1; }").arg(css(c.dim));
    s += each(QStringLiteral("QLineEdit, QComboBox, QAbstractItemView, QAbstractScrollArea")) +
         QStringLiteral(" { background: %1; color: %2; border: 1px solid %3; selection-background-color: %4;"
                        " selection-color: %2; }")
             .arg(css(c.field), css(c.text), css(c.border), css(c.selected));
    s += each(QStringLiteral("QComboBox")) + QStringLiteral(" { border-radius: 3px; padding: 1px 6px; }");
    s += each(QStringLiteral("QHeaderView::section")) +
         QStringLiteral(" { background: %1; color: %2; border: none; border-right: 1px solid %3; padding: 2px 6px; }")
             .arg(css(c.button), css(c.text), css(c.border));
    // Only the size: the box and its tick are drawn by the skin's style
    // (drawSkinCheckBox), which a style sheet cannot do without pictures.
    s += each(QStringLiteral("QCheckBox::indicator")) + QStringLiteral(" { width: 13px; height: 13px; }");
    s += each(QStringLiteral("QScrollBar")) + QStringLiteral(" { background: %1; border: none; width: 10px; height: 10px; }")
                                                  .arg(css(c.field));
    s += each(QStringLiteral("QScrollBar::handle")) +
         QStringLiteral(" { background: %1; border-radius: 4px; min-height: 20px; min-width: 20px; }").arg(css(c.border));
    s += each(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line")) +
         QStringLiteral(" { width: 0; height: 0; border: none; }");
    return s;
}

namespace {

// Starting set, from the grey panelFaceColour gives for a null panel and a white label, so
// drawSkinCheckBox has colours before the first applySkinStyle.
SkinStyleColours current = skinStyleColours(QColor(64, 64, 64), QColor(Qt::white));
QString baseName;   // the platform's own style, which ours builds on

// The application's style: its own, with the skin's check boxes.
class SkinStyle : public QProxyStyle {
public:
    // applySkinStyle calls baseStyleName before installing this, so the cached name is the
    // platform style's, not this proxy's.
    SkinStyle() : QProxyStyle(baseStyleName()) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Falls through to the base style when drawSkinCheckBox declines, which it does only for a
        // null option or painter.
        if (element == PE_IndicatorCheckBox && drawSkinCheckBox(option, painter)) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

const SkinStyleColours& currentSkinStyleColours() { return current; }

QString baseStyleName() {
    // Cached on the first call; later calls return that name even after QApplication::style() has
    // become SkinStyle.
    if (baseName.isEmpty()) baseName = QApplication::style()->name();
    return baseName;
}

bool drawSkinCheckBox(const QStyleOption* option, QPainter* painter) {
    if (!option || !painter) return false;
    const SkinStyleColours& c = current;
    const bool enabled = option->state & QStyle::State_Enabled;
    // A partly checked box counts as on and gets a dash instead of a tick.
    const bool on = option->state & (QStyle::State_On | QStyle::State_NoChange);
    // Inset half a pixel so the one-pixel antialiased border falls on whole pixels.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(on && enabled ? c.text : c.border, 1));
    painter->setBrush(c.field);
    painter->drawRoundedRect(box, 2, 2);
    if (on) {
        // A tick in the text colour, bold enough to read at 13 pixels.
        const double w = box.width(), h = box.height();
        QPainterPath tick;
        if (option->state & QStyle::State_NoChange) {
            tick.moveTo(box.left() + w * 0.25, box.center().y());
            tick.lineTo(box.right() - w * 0.25, box.center().y());
        } else {
            tick.moveTo(box.left() + w * 0.2, box.top() + h * 0.52);
            tick.lineTo(box.left() + w * 0.42, box.top() + h * 0.74);
            tick.lineTo(box.left() + w * 0.8, box.top() + h * 0.26);
        }
        // Pen width scales with the box: for a 13-pixel box w is 12, and 12 / 6.5 is about 1.85,
        // just over the 1.8 floor.
        QPen pen(enabled ? c.text : c.dim, std::max(1.8, w / 6.5));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }
    painter->restore();
    return true;
}

void applySkinStyle() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    // The style is installed once; later calls, after each skin change, only recompute the colours
    // and the sheet.
    static bool styled = false;
    if (!styled) {
        styled = true;
        baseStyleName();
        QApplication::setStyle(new SkinStyle);   // the application owns it
    }
    const QColor label(skinTextColour.r, skinTextColour.g, skinTextColour.b);
    current = skinStyleColours(panelFaceColour(image(80)), label);
    const QString sheet = skinStyleSheet(current);
    // Set only when changed, since setting a style sheet makes Qt restyle every widget.
    if (app->styleSheet() != sheet) app->setStyleSheet(sheet);
}

}  // namespace lv
