#include "ui/panel_buttons.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include "app/hooks.h"
#include "app/state.h"
#include "ui/effect_file_take.h"
#include "ui/main_window.h"
#include "ui/picture_gadget.h"
#include "ui/registry.h"

namespace lv {

int pauseLit = 0;
int extensionPanelOpen = 0;
std::array<uint8_t, 5> glowLit{};

namespace {

constexpr int glowImage = 2;
constexpr int allOffImage = 10;
constexpr int powerImage = 11;
constexpr int panelOpenImage = 13;
constexpr int batteryImage = 14;
constexpr int batteryArea = 4;
constexpr int batteryButton = 9;
constexpr uint8_t batteryTail = 170;   // 0xAA: the device reports its battery level
constexpr int batteryPictureMs = 300;

OpenFileRequester openFileRequester = nullptr;
bool batteryHeld = false;   // the battery button was pressed and not yet let go

void showPicture(int gadget, int number) {
    if (PictureGadget* g = pictureGadget(gadget)) g->setPicture(image(number));
}

// Only a control that shows something is repainted (this runs on every
// mouse move).
void clearPicture(int gadget) {
    PictureGadget* g = pictureGadget(gadget);
    if (g && !g->picture().isNull()) g->clearPicture();
}

// The glow areas follow the pointer; leaving the battery area also takes
// the battery picture off button 9.
void followPointer(QPoint global) {
    for (int area : litGlowAreas) {
        if (pointerOver(area, global)) {
            if (!glowLit[area]) {
                showPicture(area, glowImage);
                glowLit[area] = 1;
            }
            continue;
        }
        if (glowLit[area]) {
            clearPicture(area);
            glowLit[area] = 0;
        }
        if (area == batteryArea) clearPicture(batteryButton);
    }
}

}  // namespace

void resetPanelButtons() {
    pauseLit = 0;
    extensionPanelOpen = 0;
    glowLit.fill(0);
}

void createRoundButtons(QWidget* mainWindow) {
    if (!mainWindow) return;
    for (const PanelSpot& s : glowAreas) new PictureGadget(mainWindow, s.gadget, s.x, s.y, s.width, s.height, false);
    for (const PanelSpot& s : roundButtons) {
        auto* b = new PictureGadget(mainWindow, s.gadget, s.x, s.y, s.width, s.height);
        b->setCursor(Qt::PointingHandCursor);
    }
    showPicture(6, powerImage);
}

void showExtensionPanelState(int windowHeight) {
    extensionPanelOpen = windowHeight == tallHeight ? 1 : 0;
    if (extensionPanelOpen)
        showPicture(8, panelOpenImage);
    else
        clearPicture(8);
}

int pointerOver(int gadgetNumber, QPoint global) {
    const QWidget* g = gadget(gadgetNumber);
    if (!g) return 0;
    return g->rect().contains(g->mapFromGlobal(global)) ? 1 : 0;
}

int pointerOver(int gadgetNumber) { return pointerOver(gadgetNumber, QCursor::pos()); }

int panelMouse(int message, QPoint global) {
    switch (message) {
    case panelMouseMove:
        followPointer(global);
        return 1;
    case panelLeftUp:
        // The release point counts as where the pointer is, even when no
        // move told us it got there.
        batteryHeld = false;
        followPointer(global);
        if (pointerOver(batteryButton, global)) clearPicture(batteryButton);
        if (glowLit[batteryArea]) frameTail = 0;
        return 1;
    default:
        return 0;   // a left press on the panel: the window drags itself
    }
}

void panelMouseMoved(QPoint global) { panelMouse(panelMouseMove, global); }

void panelLeftReleased(QPoint global) { panelMouse(panelLeftUp, global); }

void toggleAllChannelsOff() {
    // The button's look follows the flag itself, so the two never disagree
    // whoever switched it last.
    const int on = allChannelsOff.load() ? 0 : 1;
    allChannelsOff = on;
    if (on) {
        showPicture(5, allOffImage);
    } else {
        clearPicture(5);
    }
    pauseLit = on;
}

void togglePowerLight() {
    PictureGadget* b = pictureGadget(6);
    if (!b) return;
    if (b->picture().isNull())
        b->setPicture(image(powerImage));
    else
        b->clearPicture();
}

void toggleExtensionPanel() {
    if (!extensionPanelOpen) {
        showPicture(8, panelOpenImage);
        extensionPanelOpen = 1;
    } else {
        clearPicture(8);
        extensionPanelOpen = 0;
    }
    windowHeight = extensionPanelOpen ? tallHeight : shortHeight;
    setMainWindowHeight(windowHeight);
}

void batteryRequest() {
    showPicture(batteryButton, batteryImage);
    frameTail = batteryTail;
    batteryHeld = true;
    // The button shows pressed while it is held, and at least a moment as a
    // sign the request went out (a key or the remote holds nothing); the
    // request itself lasts until the left button comes up over the battery
    // area.
    if (PictureGadget* b = pictureGadget(batteryButton))
        QTimer::singleShot(batteryPictureMs, b, [b] {
            if (!batteryHeld || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                batteryHeld = false;
                b->clearPicture();
            }
        });
}

QStringList effectFileFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        patterns.removeAll(QString());
        if (patterns.isEmpty()) continue;
        const QString bracketed = QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
        // A text that already shows its patterns in brackets ("Effects
        // (*.sdu)") gets them in the form Qt reads instead of twice.
        QString shown = text;
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (text.endsWith(QLatin1Char(')')) && open >= 0 && text.indexOf(QLatin1Char('*'), open) >= 0)
            shown = text.left(open).trimmed();
        filters << (shown.isEmpty() ? bracketed : shown + QLatin1Char(' ') + bracketed);
    }
    return filters;
}

std::string fileNameOnly(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

QString fileDialogRequester(QWidget* parent, const QString& title, const QStringList& filters) {
    QFileDialog dialog(parent, title, QDir::currentPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.resize(640, 420);   // room for the size, type and date columns
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void setOpenFileRequester(OpenFileRequester requester) { openFileRequester = requester; }

void pickEffectFile() {
    const OpenFileRequester ask = openFileRequester ? openFileRequester : fileDialogRequester;
    const QString path = ask(window(0), QString::fromStdString(openFileTitle.get()),
                             effectFileFilters(effectFileFilter.get()));
    if (path.isEmpty()) return;   // cancelled
    // Effect files are read from the working folder: one picked elsewhere
    // is copied there, or refused at once with a message naming it.
    std::string error;
    const std::string name = takeEffectFile(path.toStdString(), QDir::currentPath().toStdString(), &error);
    if (!name.empty()) effectFileName.set(name);
    if (!error.empty()) reportError(errorTitle.get(), error);
}

}  // namespace lv
