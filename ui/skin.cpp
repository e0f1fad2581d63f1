#include "ui/skin.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/keyvalue.h"
#include "app/safe_file.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "assets/embedded.h"
#include "ui/png_image.h"
#include "ui/registry.h"
#include "ui/style.h"

namespace lv {

Rgb skinTextColour;
SkinHandlers skinHandlers;

namespace {

constexpr int panelWidth = 443;
constexpr int panelHeight = 420;
constexpr int largestPointer = 64;   // the knob dots are 15 x 15

// The last panel picture loaded, without labels: a language change or an
// effect start draws the labels anew on it, not over the old ones. Null
// until a skin file has loaded (then the built-in panel, image 81, serves).
QImage& loadedPanel() {
    static QImage panel;
    return panel;
}

// Skin pictures decoded before, with the version of the file they came
// from: a language change or an effect start applies the skin again, and a
// file unchanged since is not decoded again. Main thread.
struct KeptPicture {
    std::string path;
    FileVersion version;
    QSize wanted;
    QSize largest;
    QImage image;
};
std::vector<KeptPicture>& keptPictures() {
    static std::vector<KeptPicture> kept;
    return kept;
}
constexpr std::size_t keptPicturesMax = 8;

QImage skinPicture(const std::string& path, QSize wanted, QSize largest) {
    const FileVersion now = fileVersion(path);
    if (!now.present) return {};
    std::vector<KeptPicture>& kept = keptPictures();
    for (const KeptPicture& k : kept)
        if (k.path == path && k.version == now && k.wanted == wanted && k.largest == largest) return k.image;
    QImage picture = loadPngFile(path, wanted, largest);
    std::erase_if(kept, [&](const KeptPicture& k) { return k.path == path; });
    if (picture.isNull()) return picture;
    if (kept.size() >= keptPicturesMax) kept.erase(kept.begin());
    kept.push_back({path, now, wanted, largest, picture});
    return picture;
}

const QImage& panelInUse() { return loadedPanel().isNull() ? image(81) : loadedPanel(); }

int colourField(std::string_view text, std::size_t first) {
    if (first >= text.size()) return 0;
    const int value = parseIntPrefix(text.substr(first, 3));
    return std::clamp(value, 0, 255);
}

const char* const whiteLabels = "255,255,255";

std::string colourSetting(int skin) {
    if (skin < 1 || skin > maxSkins || skinColours[skin].empty()) return whiteLabels;
    return skinColours[skin];
}

}  // namespace

Rgb parseSkinTextColour(std::string_view text) {
    return {colourField(text, 0), colourField(text, 4), colourField(text, 8)};
}

std::string panelFileName(int skin) { return "Files/Cover/Panel" + std::to_string(skin) + ".png"; }

std::string pointerFileName(int skin) { return "Files/Pointers/Pointer" + std::to_string(skin) + ".png"; }

// In drawing order. The mode/effect label over the "<" ">" buttons follows
// the light effects; "Повторы" ends at x 115 to leave room for gadget 19.
const PanelLabel panelLabels[panelLabelCount] = {
    {32, -1, 30, 12, 70, 20, Qt::AlignHCenter},     // ПАУЗА
    {33, -1, 347, 12, 70, 20, Qt::AlignHCenter},    // ВКЛ
    {34, -1, 24, 79, 80, 20, Qt::AlignHCenter},     // СКОРОСТЬ
    {35, -1, 346, 79, 70, 20, Qt::AlignHCenter},    // ЯРКОСТЬ
    {37, 45, 188, 129, 70, 20, Qt::AlignHCenter},   // Режим / Эффект
    {36, -1, 113, 128, 70, 20, Qt::AlignHCenter},   // Установки
    {38, -1, 263, 129, 70, 20, Qt::AlignHCenter},   // Батарея
    {39, -1, 12, 301, 120, 20, Qt::AlignRight},
    {40, -1, 12, 316, 120, 20, Qt::AlignRight},
    {41, -1, 12, 331, 120, 20, Qt::AlignRight},
    {42, -1, 12, 346, 120, 20, Qt::AlignRight},
    {43, -1, 0, 361, 115, 20, Qt::AlignRight},      // Повторы
    {44, -1, 357, 217, 100, 20, Qt::AlignLeft},
    {45, -1, 357, 232, 100, 20, Qt::AlignLeft},
    {46, -1, 357, 247, 100, 20, Qt::AlignLeft},
    {47, -1, 357, 262, 100, 20, Qt::AlignLeft},
    {48, -1, 357, 277, 100, 20, Qt::AlignLeft},
    {49, -1, 311, 301, 150, 20, Qt::AlignLeft},
    {50, -1, 311, 316, 150, 20, Qt::AlignLeft},
    {51, -1, 311, 331, 150, 20, Qt::AlignLeft},
    {52, -1, 311, 346, 150, 20, Qt::AlignLeft},
    {53, -1, 311, 361, 150, 20, Qt::AlignLeft},
    {25, -1, 12, 376, 120, 20, Qt::AlignRight},
    {26, -1, 12, 391, 120, 20, Qt::AlignRight},
    {23, -1, 311, 376, 120, 20, Qt::AlignLeft},
    {24, -1, 311, 391, 120, 20, Qt::AlignLeft},
};

void drawTextInRect(QPainter& painter, int x, int y, int width, int height, const QString& text,
                    Qt::AlignmentFlag alignment) {
    const QRect rect(x, y, width, height);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, alignment | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

void drawPanelLabels(QImage& panel, Rgb colour, bool effectsOn) {
    if (panel.isNull()) return;
    QPainter p(&panel);
    if (!p.isActive()) return;
    p.setFont(uiFont(3));
    p.setPen(QColor(colour.r, colour.g, colour.b));
    p.setBackgroundMode(Qt::TransparentMode);
    for (const PanelLabel& label : panelLabels) {
        const std::string& text = uiTexts[labelSlot(label, effectsOn)];
        drawTextInRect(p, label.x, label.y, label.width, label.height, QString::fromStdString(text), label.align);
    }
}

void applySkinColour(QLabel* label) {
    if (!label) return;
    const QColor colour(skinTextColour.r, skinTextColour.g, skinTextColour.b);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Its own style sheet too: a new application style sheet (every skin
    // change sets one) would otherwise put back the palette the label had
    // when the first sheet came, the colour of an older skin.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    label->setAutoFillBackground(false);   // the panel shows through
}

std::string shippedSkinColour(int skin) {
    QImageReader reader(QString::fromStdString(panelFileName(skin)));
    const std::string text = reader.text(QStringLiteral("skincolor")).trimmed().toStdString();
    // Only the settings' own form: three numbers of up to three digits.
    const bool wellFormed = text.size() == 11 && text[3] == ',' && text[7] == ',' &&
                            std::all_of(text.begin(), text.end(), [](char c) { return c == ',' || (c >= '0' && c <= '9'); });
    return wellFormed ? text : whiteLabels;
}

void useShippedSkins() {
    int found = 0;
    while (found < maxSkins && QFileInfo(QString::fromStdString(panelFileName(found + 1))).isFile()) ++found;
    if (std::nearbyint(skinCount) < found) skinCount = found;
    const int listed = std::min(maxSkins, static_cast<int>(std::max(0.0, std::nearbyint(skinCount))));
    for (int n = 1; n <= listed; ++n)
        if (skinColours[n].empty()) skinColours[n] = shippedSkinColour(n);
}

void applySkin(int cover, int menuItem) {
    // Skin 0 is the built-in panel and dot with white labels.
    if (cover <= 0) {
        loadedPanel() = QImage();
        const Blob builtInDot = imageBlob(15);
        setImage(15, decodePng(builtInDot.data, builtInDot.size));
    } else {
        // Only a panel of the window's size is decoded at all: the header
        // says so first (a huge picture would hold up the main thread's
        // frames).
        QImage panel = skinPicture(panelFileName(cover), QSize(panelWidth, panelHeight), QSize());
        if (panel.width() == panelWidth && panel.height() == panelHeight) loadedPanel() = std::move(panel);
    }

    skinTextColour = parseSkinTextColour(colourSetting(cover));

    QImage face = panelInUse().copy();
    drawPanelLabels(face, skinTextColour, effectsActive.load() == 1);
    setImage(80, std::move(face));

    if (skinHandlers.redrawSliders) skinHandlers.redrawSliders();

    if (cover > 0) {
        QImage dot = skinPicture(pointerFileName(cover), QSize(), QSize(largestPointer, largestPointer));
        if (!dot.isNull()) setImage(15, std::move(dot));
    }

    if (QWidget* w = window(0)) w->update();   // its face is image 80
    applySkinColour(qobject_cast<QLabel*>(gadget(19)));
    applySkinStyle();
    if (skinHandlers.checkSkinItem) skinHandlers.checkSkinItem(menuItem);
    if (skinHandlers.setKnobDots) skinHandlers.setKnobDots();
}

void resetSkin() {
    loadedPanel() = QImage();
    keptPictures().clear();
    setImage(80, image(81));
    const Blob dot = imageBlob(15);
    setImage(15, decodePng(dot.data, dot.size));
    skinTextColour = Rgb{};
}

}  // namespace lv
