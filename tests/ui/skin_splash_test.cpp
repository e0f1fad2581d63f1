// Skins (the labelled panel, pointer pictures, label colour) and the splash.
#include <gtest/gtest.h>

#include <QBuffer>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <vector>

#include "app/state.h"
#include "app/language.h"
#include "app/ui_texts.h"
#include "ui/registry.h"
#include "ui/png_image.h"
#include "ui/skin.h"
#include "ui/splash.h"
#include "ui/style.h"

namespace lv {
namespace {

// ---- skin colour ------------------------------------------------------------

TEST(SkinColour, ReadAtFixedCharacterPlaces) {
    struct Case {
        const char* text;
        Rgb colour;
    };
    const Case cases[] = {
        {"255,255,255", {255, 255, 255}},
        {"024,028,036", {24, 28, 36}},
        {"000,128,255", {0, 128, 255}},
        {"0,128,255", {0, 8, 5}},        // fields "0,1", "8,2", "5"
        {"5,6,7", {5, 7, 0}},            // fields "5,6", "7", none
        {"12", {12, 0, 0}},
        {"", {0, 0, 0}},
        {"garbage", {0, 0, 0}},
        {"red,128,blue", {0, 128, 0}},   // fields "red", "128", "blu"
        {"999,300,256", {255, 255, 255}},
        {"-01,002,003", {0, 2, 3}},
        {"255,255,2551234", {255, 255, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseSkinTextColour(c.text), c.colour) << '"' << c.text << '"';
}

// ---- the labelled panel -----------------------------------------------------

// Runs each case in a working directory of its own, so the skin files are
// the ones the case writes; the process state starts fresh.
class Skin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        QDir().mkpath("Files/Cover");
        QDir().mkpath("Files/Pointers");
        resetState();
        useBuiltInUiTexts();
        resetSkin();
        skinHandlers = {};
    }
    void TearDown() override {
        QDir::setCurrent(previousDir_);
        skinHandlers = {};
        forgetGadgets();
        resetState();
        useBuiltInUiTexts();
        resetSkin();
    }

    static QImage plain(int width, int height, QColor colour) {
        QImage img(width, height, QImage::Format_ARGB32);
        img.fill(colour);
        return img;
    }
    static void writePanel(int n, const QImage& img) { ASSERT_TRUE(img.save(QString::fromStdString(panelFileName(n)))); }
    static void writePointer(int n, const QImage& img) { ASSERT_TRUE(img.save(QString::fromStdString(pointerFileName(n)))); }
    static void writeBytes(const std::string& name, const QByteArray& bytes) {
        QFile f(QString::fromStdString(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir_;
    QString previousDir_;
};

// Where each label belongs: text slot, rectangle, alignment (l, c, r), and
// whether it shows while light effects play (e) or not.
struct Expected {
    int slot;
    int x, y, width, height;
    char align;
    bool effects = false;
};
const Expected expectedLabels[] = {
    {32, 30, 12, 70, 20, 'c'},   {33, 347, 12, 70, 20, 'c'},   {34, 24, 79, 80, 20, 'c'},
    {35, 346, 79, 70, 20, 'c'},  {37, 188, 129, 70, 20, 'c'},  {45, 188, 129, 70, 20, 'c', true},
    {36, 113, 128, 70, 20, 'c'}, {38, 263, 129, 70, 20, 'c'},  {39, 12, 301, 120, 20, 'r'},
    {40, 12, 316, 120, 20, 'r'}, {41, 12, 331, 120, 20, 'r'},  {42, 12, 346, 120, 20, 'r'},
    {43, 0, 361, 115, 20, 'r'},  {44, 357, 217, 100, 20, 'l'}, {45, 357, 232, 100, 20, 'l'},
    {46, 357, 247, 100, 20, 'l'}, {47, 357, 262, 100, 20, 'l'}, {48, 357, 277, 100, 20, 'l'},
    {49, 311, 301, 150, 20, 'l'}, {50, 311, 316, 150, 20, 'l'}, {51, 311, 331, 150, 20, 'l'},
    {52, 311, 346, 150, 20, 'l'}, {53, 311, 361, 150, 20, 'l'}, {25, 12, 376, 120, 20, 'r'},
    {26, 12, 391, 120, 20, 'r'}, {23, 311, 376, 120, 20, 'l'}, {24, 311, 391, 120, 20, 'l'},
};

// Every label text empty but the one of slot (its built-in text).
void onlyText(int slot) {
    for (const Expected& e : expectedLabels) uiTexts[e.slot] = "";
    uiTexts[slot] = builtInUiText(slot);
}

QRect labelRect(const Expected& e) { return QRect(e.x, e.y, e.width, e.height) & QRect(0, 0, 443, 420); }

// Pixels where two pictures of the same size differ, with their bounding box.
struct Difference {
    int count = 0;
    QRect box;
};
Difference difference(const QImage& a, const QImage& b, const QRect& area) {
    Difference d;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++d.count;
                d.box |= QRect(x, y, 1, 1);
            }
    return d;
}

bool nearColour(QRgb p, Rgb c, int tolerance) {
    return std::abs(qRed(p) - c.r) <= tolerance && std::abs(qGreen(p) - c.g) <= tolerance &&
           std::abs(qBlue(p) - c.b) <= tolerance;
}

TEST_F(Skin, EachLabelInItsRectangleAlignedAsTheTableSays) {
    // A dark grey panel, so any pixel the text touches changes.
    writePanel(1, plain(443, 420, QColor(40, 40, 40)));
    skinColours[1] = "255,200,000";
    for (const Expected& l : expectedLabels) {
        SCOPED_TRACE(testing::Message() << builtInUiText(l.slot) << (l.effects ? " (effects)" : ""));
        onlyText(l.slot);
        effectsActive = l.effects;
        applySkin(1, 301);
        const QImage& face = image(80);
        const QImage blank = plain(443, 420, QColor(40, 40, 40));
        const QRect rect = labelRect(l);
        const Difference d = difference(face, blank, rect);
        ASSERT_GT(d.count, 0);
        // While effects play, their label also stands beside button 15.
        const int besideButton = l.effects ? difference(face, blank, QRect(357, 232, 86, 20)).count : 0;
        EXPECT_EQ(difference(face, blank, face.rect()).count, d.count + besideButton)
            << "ink outside the label's rectangle";
        EXPECT_LE(d.box.top() - rect.top(), 5) << "text sits at the top";
        switch (l.align) {
        case 'l': EXPECT_LE(d.box.left() - rect.left(), 3); break;
        case 'r': EXPECT_LE(rect.right() - d.box.right(), 3); break;
        default: EXPECT_LE(std::abs((d.box.left() + d.box.right()) - (rect.left() + rect.right())), 4); break;
        }
        bool coloured = false;
        for (int y = rect.top(); y <= rect.bottom() && !coloured; ++y)
            for (int x = rect.left(); x <= rect.right() && !coloured; ++x)
                coloured = nearColour(face.pixel(x, y), {255, 200, 0}, 24);
        EXPECT_TRUE(coloured) << "no pixel in the skin's colour";
    }
}

TEST_F(Skin, BuiltInLabelsOnTheBuiltInPanelTouchNothingElse) {
    // Skin 1's files and colour play no part in skin 0.
    writePanel(1, plain(443, 420, QColor(10, 20, 30)));
    skinColours[1] = "000,255,000";
    skinColours[0] = "000,255,000";
    applySkin(0, 300);
    const QImage& face = image(80);
    const QImage& raw = image(81);
    ASSERT_EQ(face.size(), raw.size());
    EXPECT_EQ(face.format(), raw.format());
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            bool inLabel = false;
            for (const Expected& l : expectedLabels) inLabel = inLabel || labelRect(l).contains(x, y);
            if (!inLabel) {
                ASSERT_EQ(face.pixel(x, y), raw.pixel(x, y)) << x << "," << y;
            }
        }
    for (const Expected& l : expectedLabels) {
        if (l.effects) continue;
        const QRect rect = labelRect(l);
        int white = 0, green = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                white += nearColour(face.pixel(x, y), {255, 255, 255}, 40);
                green += nearColour(face.pixel(x, y), {0, 255, 0}, 40);
            }
        EXPECT_GT(white, 0) << builtInUiText(l.slot);
        EXPECT_EQ(green, 0) << builtInUiText(l.slot);
    }
}

// What Qt says on the terminal while the texts of every shipped language
// are drawn in the built-in fonts: a user sees it each time the window starts
// (a font table Qt's shaper chokes on gave "load glyph failed" for "ffe").
QStringList qtWarnings;
void keepQtWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) qtWarnings << text;
}

TEST_F(Skin, EveryLanguagesTextsDrawWithoutAWordFromQt) {
    QDirIterator files(QStringLiteral(LV_SOURCE_DIR "/Files/Language"), {QStringLiteral("*.lng")}, QDir::Files);
    int languages = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        SCOPED_TRACE(path.toStdString());
        ++languages;
        applyLanguageTexts(readLanguageFile(path.toStdString()));
        qtWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepQtWarning);
        for (bool effects : {false, true}) {
            effectsActive = effects;
            applySkin(0, 300);
        }
        QImage strip(1000, 40, QImage::Format_ARGB32_Premultiplied);
        for (int font : {1, 2, 3}) {
            QPainter p(&strip);
            p.setFont(uiFont(font));
            for (const std::string& text : uiTexts) p.drawText(0, 20, QString::fromStdString(text));
        }
        qInstallMessageHandler(previous);
        EXPECT_TRUE(qtWarnings.isEmpty()) << qtWarnings.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(languages, 4);
}

TEST_F(Skin, LabelOverTheModeButtonsFollowsTheEffects) {
    const QRect modeLabel(188, 129, 70, 20);
    struct Case {
        int effects;
        int emptySlot;   // this slot's text is blanked
        bool shows;      // something is drawn over the mode buttons
    };
    const Case cases[] = {{0, 45, true}, {0, 37, false}, {1, 37, true}, {1, 45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effects " << c.effects << ", slot " << c.emptySlot << " empty");
        useBuiltInUiTexts();
        uiTexts[c.emptySlot] = "";
        effectsActive = c.effects;
        applySkin(0, 300);
        EXPECT_EQ(difference(image(80), image(81), modeLabel).count > 0, c.shows);
    }
}

TEST_F(Skin, NewTextsReplaceTheOldLabelsInsteadOfPaintingOverThem) {
    for (bool panelFile : {false, true}) {
        SCOPED_TRACE(panelFile ? "skin file" : "built-in panel");
        if (panelFile) writePanel(2, plain(443, 420, QColor(90, 30, 30)));
        useBuiltInUiTexts();
        applySkin(2, 302);
        for (const Expected& l : expectedLabels) uiTexts[l.slot] = "ab";
        applySkin(2, 302);   // the language changed
        const QImage relabelled = image(80);
        resetSkin();
        applySkin(2, 302);
        EXPECT_TRUE(relabelled == image(80)) << "the old labels show through the new ones";
    }
}

TEST_F(Skin, CoverZeroIsTheBuiltInPanelAndDotAgain) {
    const QImage builtInDot = image(15);
    writePanel(1, plain(443, 420, QColor(10, 20, 30)));
    writePointer(1, plain(15, 15, QColor(1, 2, 3)));
    skinColours[1] = "100,150,200";
    applySkin(1, 301);
    ASSERT_EQ(image(80).pixel(5, 200), qRgb(10, 20, 30));
    ASSERT_EQ(image(15).pixel(7, 7), qRgb(1, 2, 3));

    applySkin(0, 300);   // chosen again from the menu
    EXPECT_EQ(image(80).pixel(5, 200), image(81).pixel(5, 200));
    EXPECT_TRUE(image(15) == builtInDot);
    EXPECT_EQ(skinTextColour, (Rgb{255, 255, 255}));
}

// A panel file carrying its label colour in the PNG text field "skincolor".
void writeShippedPanel(int n, QColor face, const char* colour) {
    QImage img(443, 420, QImage::Format_ARGB32);
    img.fill(face);
    if (colour) img.setText("skincolor", colour);
    ASSERT_TRUE(img.save(QString::fromStdString(panelFileName(n))));
}

TEST_F(Skin, EveryShippedSkinIsOfferedWithItsOwnColour) {
    struct Case {
        const char* what;
        double countInSettings;
        std::vector<std::string> coloursInSettings;   // skins 1, 2, ...; "" = none
        int countAfter;
        std::vector<std::string> coloursAfter;
    };
    // On disk: skins 1 (white), 2 (dark), 3 (no field), 4 (a field of another
    // form), nothing for 5, and 6 (after the gap: not offered).
    const Case cases[] = {
        {"a first start", 1, {}, 4, {"255,255,255", "024,028,036", "255,255,255", "255,255,255"}},
        {"colours the user chose stay", 1, {"", "200,000,000"}, 4,
         {"255,255,255", "200,000,000", "255,255,255", "255,255,255"}},
        {"a larger count stays", 7, {}, 7, {"255,255,255", "024,028,036", "255,255,255", "255,255,255"}},
        {"no count at all still lists them", 0, {}, 4, {"255,255,255", "024,028,036"}},
    };
    writeShippedPanel(1, QColor(30, 60, 110), "255,255,255");
    writeShippedPanel(2, QColor(200, 200, 205), "024,028,036");
    writeShippedPanel(3, QColor(90, 20, 20), nullptr);
    writeShippedPanel(4, QColor(20, 90, 20), "0,128,255");
    writeShippedPanel(6, QColor(20, 20, 90), "001,002,003");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        for (auto& colour : skinColours) colour.clear();   // as the settings reader leaves them
        skinCount = c.countInSettings;
        for (std::size_t i = 0; i < c.coloursInSettings.size(); ++i) skinColours[i + 1] = c.coloursInSettings[i];
        useShippedSkins();
        EXPECT_EQ(skinCount, c.countAfter);
        for (std::size_t i = 0; i < c.coloursAfter.size(); ++i) EXPECT_EQ(skinColours[i + 1], c.coloursAfter[i]) << i + 1;
    }
    // A colour taken from the skin is the one its labels get.
    applySkin(2, 302);
    EXPECT_EQ(skinTextColour, (Rgb{24, 28, 36}));
}

// The skins we ship: each carries its colour and looks unlike the built-in
// panel and unlike the others.
TEST_F(Skin, ShippedSkinsDifferFromTheBuiltInPanelAndFromEachOther) {
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(LV_SOURCE_DIR)));
    std::vector<QColor> faces = {panelFaceColour(image(81))};
    for (int n = 1; QFileInfo::exists(QString::fromStdString(panelFileName(n))); ++n) {
        SCOPED_TRACE(n);
        const std::string colour = shippedSkinColour(n);
        EXPECT_EQ(colour.size(), 11u);
        QImage panel(QString::fromStdString(panelFileName(n)));
        ASSERT_EQ(panel.size(), QSize(443, 420));
        const QColor face = panelFaceColour(panel);
        for (const QColor& other : faces) {
            const int distance = std::abs(face.red() - other.red()) + std::abs(face.green() - other.green()) +
                                 std::abs(face.blue() - other.blue());
            EXPECT_GT(distance, 60) << face.name().toStdString() << " against " << other.name().toStdString();
        }
        faces.push_back(face);
        // Labels in the skin's colour stand out from its face.
        const Rgb label = parseSkinTextColour(colour);
        const SkinStyleColours style = skinStyleColours(face, QColor(label.r, label.g, label.b));
        EXPECT_EQ(style.text, QColor(label.r, label.g, label.b)) << "the label colour reads on the menu";
    }
    EXPECT_GE(faces.size(), 3u) << "the built-in panel and at least two skins";
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
}

// Menus and dialogs in the skin's colours: the face darkened (a light face
// lightened) behind text in the label colour.
TEST_F(Skin, MenuAndDialogsTakeTheSkinsColours) {
    struct Case {
        const char* what;
        QColor face;
        const char* colour;
        bool darkBackground;
    };
    const Case cases[] = {
        {"a dark skin, light labels", QColor(34, 60, 108), "255,220,120", true},
        {"a light skin, dark labels", QColor(206, 209, 214), "024,028,036", false},
        {"a dark skin with labels that would not read", QColor(40, 40, 40), "030,030,030", true},
    };
    auto brightness = [](QColor c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeShippedPanel(1, c.face, nullptr);
        skinColours[1] = c.colour;
        applySkin(1, 301);
        const SkinStyleColours expected = skinStyleColours(c.face, QColor(skinTextColour.r, skinTextColour.g, skinTextColour.b));
        EXPECT_EQ(brightness(expected.background) < 128, c.darkBackground);
        EXPECT_GE(std::abs(brightness(expected.text) - brightness(expected.background)), 100);

        QMenu menu;
        menu.addAction(QStringLiteral("Cobalt"));
        QDialog dialog;
        dialog.resize(120, 60);
        auto* text = new QLabel(QStringLiteral("Port"), &dialog);
        text->move(10, 10);
        QWidget named;   // the connection dialog is a plain window of this name
        named.setObjectName(QStringLiteral("connectionDialog"));
        named.resize(120, 60);
        for (QWidget* w : {static_cast<QWidget*>(&menu), static_cast<QWidget*>(&dialog), &named}) {
            w->ensurePolished();
            const QImage shot = w->grab().toImage();
            EXPECT_EQ(QColor(shot.pixel(shot.width() - 6, shot.height() / 2)), expected.background)
                << w->metaObject()->className();
        }
        EXPECT_EQ(text->palette().color(QPalette::WindowText), expected.text);
        EXPECT_EQ(menu.palette().color(QPalette::WindowText), expected.text);
    }
}

// A panel picture that is not 443 x 420 (a 4096 x 4096 one took 178 ms to
// decode, holding up a serial frame) is refused by its header: nothing is
// decoded; nor is a pointer larger than a pointer can be.
TEST_F(Skin, PicturesOfTheWrongSizeAreRefusedWithoutDecoding) {
    QImage huge(4096, 4096, QImage::Format_Grayscale8);
    huge.fill(0);
    ASSERT_TRUE(huge.save(QString::fromStdString(panelFileName(1))));
    writePointer(1, plain(300, 300, QColor(1, 2, 3)));
    const long long before = pngDecodes();
    applySkin(1, 301);
    EXPECT_EQ(pngDecodes(), before);
    EXPECT_EQ(image(80).size(), QSize(443, 420));
    EXPECT_EQ(image(80).pixel(5, 200), image(81).pixel(5, 200));   // still the built-in panel

    writePanel(1, plain(443, 420, QColor(10, 20, 30)));
    writePointer(1, plain(15, 15, QColor(1, 2, 3)));
    applySkin(1, 301);
    EXPECT_EQ(pngDecodes(), before + 2);
    EXPECT_EQ(image(80).pixel(5, 200), qRgb(10, 20, 30));
}

// A language change or an effect start applies the skin again: its
// pictures are decoded once while their files stay the same, again when a
// new file is saved in their place, and a file gone keeps the panel in use.
TEST_F(Skin, PicturesAreDecodedAgainOnlyWhenTheirFilesChanged) {
    writePanel(1, plain(443, 420, QColor(10, 20, 30)));
    writePointer(1, plain(15, 15, QColor(1, 2, 3)));
    const long long before = pngDecodes();
    for (int i = 0; i < 5; ++i) applySkin(1, 301);
    EXPECT_EQ(pngDecodes(), before + 2);
    EXPECT_EQ(image(80).pixel(5, 200), qRgb(10, 20, 30));

    // Saved anew: another file put in its place, as editors save (it has
    // its own inode while the old one still stands).
    const QString panel = QString::fromStdString(panelFileName(1));
    ASSERT_TRUE(plain(443, 420, QColor(40, 50, 60)).save(QStringLiteral("Files/Cover/new.png")));
    ASSERT_TRUE(QFile::remove(panel));
    ASSERT_TRUE(QDir().rename(QStringLiteral("Files/Cover/new.png"), panel));
    applySkin(1, 301);
    applySkin(1, 301);
    EXPECT_EQ(pngDecodes(), before + 3);
    EXPECT_EQ(image(80).pixel(5, 200), qRgb(40, 50, 60));

    ASSERT_TRUE(QFile::remove(panel));
    applySkin(1, 301);
    EXPECT_EQ(pngDecodes(), before + 3);
    EXPECT_EQ(image(80).pixel(5, 200), qRgb(40, 50, 60));   // the panel in use stays
}

TEST(PngHeader, SizeFromTheFirst24Bytes) {
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(443, 420, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    const auto size = [](const QByteArray& b) {
        return pngHeaderSize(reinterpret_cast<const unsigned char*>(b.constData()), static_cast<std::size_t>(b.size()));
    };
    EXPECT_EQ(size(png), QSize(443, 420));
    EXPECT_EQ(size(png.left(24)), QSize(443, 420));
    EXPECT_FALSE(size(png.left(23)).isValid());
    QByteArray noSignature = png;
    noSignature[1] = 'X';
    EXPECT_FALSE(size(noSignature).isValid());
    QByteArray noHeaderChunk = png;
    noHeaderChunk[12] = 'X';
    EXPECT_FALSE(size(noHeaderChunk).isValid());
    QByteArray zeroWide = png;
    for (int i = 16; i < 20; ++i) zeroWide[i] = 0;
    EXPECT_FALSE(size(zeroWide).isValid());
}

TEST_F(Skin, MissingOrBrokenFilesKeepThePictureInUse) {
    const QImage builtInDot = image(15);
    applySkin(1, 301);   // nothing on disk yet
    EXPECT_EQ(image(80).pixel(5, 200), image(81).pixel(5, 200)) << "the built-in panel at first";
    EXPECT_TRUE(image(15) == builtInDot);

    writePanel(1, plain(443, 420, QColor(10, 20, 30)));
    writePointer(1, plain(15, 15, QColor(1, 2, 3)));
    applySkin(1, 301);
    writeBytes(panelFileName(4), "not a picture");
    writeBytes(pointerFileName(4), QByteArray());
    writePanel(5, plain(100, 100, QColor(200, 0, 0)));   // not a whole panel
    QFile dot(QString::fromStdString(pointerFileName(1)));
    ASSERT_TRUE(dot.open(QIODevice::ReadOnly));
    writeBytes(pointerFileName(5), dot.readAll().left(60));   // cut short

    struct Case {
        int skin;
        const char* what;
    };
    for (const Case& c : {Case{3, "missing"}, Case{4, "broken"}, Case{5, "wrong size / cut short"}}) {
        SCOPED_TRACE(c.what);
        applySkin(c.skin, 300 + c.skin);
        EXPECT_EQ(image(80).size(), QSize(443, 420));
        EXPECT_EQ(image(80).pixel(5, 200), qRgb(10, 20, 30));
        EXPECT_EQ(image(15).pixel(7, 7), qRgb(1, 2, 3));
    }
}

TEST_F(Skin, OtherControlsFollowInOrder) {
    writePanel(2, plain(443, 420, QColor(10, 20, 30)));
    writePointer(2, plain(15, 15, QColor(1, 2, 3)));
    static std::vector<std::string> calls;
    static QRgb panelSeenBySliders;
    static QRgb dotSeenByKnobs;
    calls.clear();
    skinHandlers.redrawSliders = [] {
        calls.push_back("sliders");
        panelSeenBySliders = image(80).pixel(5, 200);
    };
    skinHandlers.setKnobDots = [] {
        calls.push_back("knobs");
        dotSeenByKnobs = image(15).pixel(7, 7);
    };
    skinHandlers.checkSkinItem = [](int item) { calls.push_back("menu " + std::to_string(item)); };
    applySkin(2, 302);
    EXPECT_EQ(calls, (std::vector<std::string>{"sliders", "menu 302", "knobs"}));
    EXPECT_EQ(panelSeenBySliders, qRgb(10, 20, 30)) << "sliders cut their backgrounds from the new panel";
    EXPECT_EQ(dotSeenByKnobs, qRgb(1, 2, 3));
}

TEST_F(Skin, RepeatCounterTakesTheSkinColour) {
    QWidget parent;
    auto* counter = new QLabel(&parent);
    counter->setAutoFillBackground(true);
    registerGadget(19, counter);
    skinColours[2] = "010,020,030";
    applySkin(2, 302);
    EXPECT_EQ(counter->palette().color(QPalette::WindowText), QColor(10, 20, 30));
    EXPECT_FALSE(counter->autoFillBackground()) << "the panel shows through";

    QLabel loose;   // made after the skin: the window applies it itself
    applySkinColour(&loose);
    EXPECT_EQ(loose.palette().color(QPalette::WindowText), QColor(10, 20, 30));
    applySkinColour(nullptr);
}

// A skin chosen while the window runs reaches everything at once: the
// repeat count shows in the new label colour, and a message box already
// open (the web page's address) takes the new dialog colours, as the menu
// and the connection dialog do.
TEST_F(Skin, LiveSwitchReachesTheCountAndOpenBoxes) {
    QWidget parent;
    parent.resize(200, 60);
    auto* counter = new QLabel(QStringLiteral("888"), &parent);
    counter->setGeometry(10, 10, 60, 30);
    counter->setFont(QFont(counter->font().family(), 20, QFont::Bold));
    registerGadget(19, counter);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Lumivexor"), QStringLiteral("The control page is on"),
                    QMessageBox::Ok);
    const auto countShows = [&](Rgb c) {
        const QImage shot = counter->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += nearColour(shot.pixel(x, y), c, 24);
        return n;
    };
    writeShippedPanel(1, QColor(34, 60, 108), nullptr);
    writeShippedPanel(2, QColor(206, 209, 214), nullptr);
    skinColours[1] = "255,220,120";
    skinColours[2] = "024,028,036";
    applySkin(1, 301);
    box.show();
    parent.show();
    EXPECT_GT(countShows(Rgb{255, 220, 120}), 10);
    applySkin(2, 302);   // live, with the box open
    EXPECT_GT(countShows(Rgb{24, 28, 36}), 10);
    EXPECT_EQ(countShows(Rgb{255, 220, 120}), 0);
    const SkinStyleColours light = skinStyleColours(QColor(206, 209, 214), QColor(24, 28, 36));
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() / 2)), light.background);
    applySkin(1, 301);
    EXPECT_GT(countShows(Rgb{255, 220, 120}), 10);
}

// ---- splash -----------------------------------------------------------------

TEST(Splash, AlphaScaleTable) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) ASSERT_EQ(alphaScaleTable[a][b], (a * b) >> 8) << a << "," << b;
    for (int i = 0; i < 257; ++i) {
        EXPECT_EQ(alphaScaleTable[256][i], 0);
        EXPECT_EQ(alphaScaleTable[i][256], 0);
    }
    EXPECT_EQ(alphaScaleTable[255][255], 254);
    EXPECT_EQ(alphaScaleTable[128][255], 127);
}

TEST(Splash, PremultipliedThroughTheTable) {
    struct Case {
        QRgb in;
        QRgb out;
    };
    const Case cases[] = {
        {qRgba(255, 255, 255, 128), qRgba(127, 127, 127, 128)},   // half-transparent white
        {qRgba(10, 20, 30, 0), qRgba(0, 0, 0, 0)},                // shows the desktop
        {qRgba(200, 100, 50, 255), qRgba(199, 99, 49, 255)},
        {qRgba(255, 0, 64, 1), qRgba(0, 0, 0, 1)},
        {qRgba(255, 128, 2, 64), qRgba(63, 32, 0, 64)},
    };
    QImage picture(std::size(cases), 2, QImage::Format_ARGB32);
    for (int x = 0; x < picture.width(); ++x) {
        picture.setPixel(x, 0, cases[x].in);
        picture.setPixel(x, 1, cases[x].in);
    }
    const QImage out = premultiply(picture);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(out.size(), picture.size());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(out.constScanLine(y))[x];
            EXPECT_EQ(p, cases[x].out) << x << "," << y << ": " << std::hex << p;
        }
    EXPECT_TRUE(premultiply(QImage()).isNull());
}

TEST(Splash, SeasonByMonth) {
    const int seasons[13] = {-1, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0};
    for (int month = 1; month <= 12; ++month) EXPECT_EQ(splashSeason(month), seasons[month]) << month;
    EXPECT_EQ(splashSeason(QDate(2024, 3, 1).month()), 1);
    EXPECT_EQ(splashSeason(QDate(2023, 11, 30).month()), 3);
    EXPECT_EQ(splashSeason(QDate(2023, 12, 31).month()), 0);
}

TEST(Splash, FramelessTranslucentCentredOnTop) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (int season = 0; season < 4; ++season) {
        SCOPED_TRACE(season);
        QWidget* splash = openSplash(season);
        EXPECT_EQ(splash->size(), QSize(376, 317));
        EXPECT_TRUE(splash->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(splash->isVisible());
        EXPECT_LE((splash->geometry().center() - screen.center()).manhattanLength(), 2);
        // Its face is the premultiplied picture: transparent corners stay
        // transparent, opaque pixels show as they are.
        const QImage face = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(qAlpha(face.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(face.pixel(188, 158)), 255);
        closeSplash(splash);
    }
}

// The splash holds nothing up: the call returns at once with the splash
// shown, the event loop goes on, and after its time it closes by itself.
TEST(Splash, ShowsWhileTheLoopGoesOnThenCloses) {
    static bool done;
    done = false;
    showSplash([] { done = true; }, 300);
    QPointer<QWidget> seen;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "splash") seen = w;
    ASSERT_FALSE(seen.isNull()) << "shown at once";
    EXPECT_TRUE(seen->isVisible());
    EXPECT_FALSE(done) << "the call does not wait";
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        EXPECT_TRUE(seen && seen->isVisible()) << "shown while other events run";
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(done) << "closed after its time";
    EXPECT_TRUE(seen.isNull()) << "gone afterwards";
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "splash");
}

}  // namespace
}  // namespace lv
