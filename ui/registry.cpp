/*
 * Keeps three numbered tables for the whole process: decoded pictures, windows and gadgets, each a
 * function-local map built on first use. loadBuiltInImages fills the picture table from the
 * embedded blobs (PNG through decodePng, icons through Qt's ICO reader), and image() reads it
 * back. Widgets are held through QPointer, so a widget that has been deleted looks up as null
 * instead of dangling. forgetGadgets empties both widget tables. registerBuiltInFonts adds the
 * embedded fonts to Qt's font database, and uiFont builds the window's fonts by family name.
 */
#include "ui/registry.h"

#include <QFontDatabase>
#include <QPointer>
#include <QWidget>
#include <map>

#include "assets/embedded.h"
#include "ui/png_image.h"

namespace lv {

namespace {

// A function-local static is built on its first call, so other translation units can reach the
// table during their own start-up.
std::map<int, QImage>& pictures() {
    static std::map<int, QImage> p;
    return p;
}

std::map<int, QPointer<QWidget>>& windows() {
    static std::map<int, QPointer<QWidget>> w;
    return w;
}

std::map<int, QPointer<QWidget>>& gadgets() {
    static std::map<int, QPointer<QWidget>> g;
    return g;
}

// Gives null for a number never registered, and also for one whose widget has been deleted,
// because QPointer::data() turns null then.
QWidget* lookUp(std::map<int, QPointer<QWidget>>& table, int number) {
    auto it = table.find(number);
    return it == table.end() ? nullptr : it->second.data();
}

}  // namespace

const QImage& image(int number) {
    // Shared null picture, so an unknown number still returns a reference that stays valid.
    static const QImage none;
    auto it = pictures().find(number);
    return it == pictures().end() ? none : it->second;
}

void setImage(int number, QImage picture) { pictures()[number] = std::move(picture); }

bool loadBuiltInImages() {
    bool ok = true;
    for (int number : imageNumbers()) {
        const Blob blob = imageBlob(number);
        QImage picture = decodePng(blob.data, blob.size);
        // ok records any PNG that failed, but the null picture is still stored, so image() gives
        // null for it. Icons never change ok.
        ok = ok && !picture.isNull();
        setImage(number, std::move(picture));
    }
    for (int number : iconNumbers()) {
        const Blob blob = iconBlob(number);
        QImage picture = QImage::fromData(blob.data, static_cast<int>(blob.size), "ICO");
        setImage(number, std::move(picture));
    }
    // Runs after both loops so that picture 81 is already decoded; if 81 failed, 80 is null too.
    setImage(80, image(81));
    return ok;
}

QWidget* window(int number) { return lookUp(windows(), number); }

void registerWindow(int number, QWidget* widget) { windows()[number] = widget; }

QWidget* gadget(int number) { return lookUp(gadgets(), number); }

void registerGadget(int number, QWidget* widget) { gadgets()[number] = widget; }

int gadgetNumber(const QWidget* widget) {
    // Without this check, a null widget would match any entry whose QPointer has gone null.
    if (!widget) return -1;
    for (const auto& [number, w] : gadgets())
        if (w.data() == widget) return number;
    return -1;
}

void forgetGadgets() {
    gadgets().clear();
    windows().clear();
}

bool registerBuiltInFonts() {
    bool ok = true;
    for (int which : {1, 2}) {
        const Blob blob = fontBlob(which);
        // fromRawData wraps the blob's bytes without copying them.
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(blob.data),
                                                         static_cast<qsizetype>(blob.size));
        // ok stands after the && so the call is not skipped by short-circuiting once an earlier
        // font has failed.
        ok = QFontDatabase::addApplicationFontFromData(bytes) >= 0 && ok;
    }
    return ok;
}

// The window is laid out in pixels, so the fonts are too: a point is taken
// at 96 dots per inch whatever the screen says.
QFont uiFont(int number) {
    // Any number other than 1 or 2 gets the 9-point SonyFont.
    const bool notice = number == 2;
    QFont f(notice ? "Synthetique" : "SonyFont");
    const int points = number == 1 ? 10 : (notice ? 13 : 9);
    // The +36 rounds to the nearest pixel: 10 pt gives (960+36)/72 = 13 px, 13 pt gives 1284/72 =
    // 17 px, and 9 pt gives 900/72 = 12 px.
    f.setPixelSize((points * 96 + 36) / 72);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

}  // namespace lv
