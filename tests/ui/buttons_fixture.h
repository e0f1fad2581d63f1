// The window stand-in and the helpers the button tests share: a host that
// paints the panel picture and carries the round and picture buttons, the
// clicks the main loop would receive, and picture comparisons.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <utility>
#include <vector>

#include "app/state.h"
#include "app/ui_texts.h"
#include "ui/gadget_events.h"
#include "ui/image_button.h"
#include "ui/main_window.h"
#include "ui/panel_buttons.h"
#include "ui/picture_gadget.h"
#include "ui/registry.h"
#include "ui/tooltips.h"

namespace lv::buttons_test {

// Stands in for the main window: the panel picture as its face.
class PanelHost : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image(80));
    }
};

// The clicks the main loop would receive: gadget and the toggle state the
// loop reads when the click reaches it.
inline std::vector<std::pair<int, int>> clicks;
inline void recordClick(const GadgetEvent& e) {
    if (e.type == gadgetLeftClick) clicks.emplace_back(e.gadget, toggleState(e.gadget));
}

// A picture as a widget of the given size shows it: drawn at the top-left
// corner of a transparent canvas (none: the canvas stays empty).
inline QImage onCanvas(const QImage& picture, QSize size) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (!picture.isNull()) {
        QPainter p(&canvas);
        p.drawImage(0, 0, picture);
    }
    return canvas;
}

// What the widget shows, grabbed as the screen would get it.
inline QImage grabbed(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// Where a control's pictures are drawn: a picture button's face, or the
// control itself.
inline QWidget* drawnOn(QWidget* w) {
    auto* b = dynamic_cast<ImageButton*>(w);
    return b ? b->face() : w;
}

constexpr int none = 0;   // no picture at all
// True when the control shows image n (none: nothing), compared pixel by pixel.
inline bool shows(QWidget* w, int n) {
    if (!w) return false;
    QWidget* face = drawnOn(w);
    return grabbed(face) == onCanvas(n == none ? QImage() : image(n), face->size());
}

class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        useBuiltInUiTexts();
        resetPanelButtons();
        setOpenFileRequester(nullptr);
        setGadgetHandler(nullptr);
        runLoop();   // clicks an earlier test left queued go nowhere
        clicks.clear();
        setGadgetHandler(recordClick);
        host = new PanelHost;
        host->setGeometry(200, 150, mainWindowWidth, tallHeight);
        registerWindow(0, host);
        createRoundButtons(host);
        createImageButtons(host);
        // The pointer starts outside the window, as the last test left it
        // anywhere.
        QCursor::setPos(0, 0);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    }
    void TearDown() override {
        showTooltips(0);
        setGadgetHandler(nullptr);
        delete host;
        forgetGadgets();
    }

    // The controls other parts of the window make (knobs, sliders, the
    // remote picture), as plain widgets under their numbers.
    void addStandIns() {
        std::vector<int> numbers = {10, 11, 98};
        for (int g = 20; g <= 51; ++g) numbers.push_back(g);
        for (int g : numbers) {
            auto* w = new QWidget(host);
            w->setGeometry(0, 300, 10, 10);
            registerGadget(g, w);
        }
    }

    QPoint globalAt(QPoint inWindow) const { return host->mapToGlobal(inWindow); }
    static QPoint centreOf(int g) { return gadget(g)->rect().center(); }
    void pointerTo(QPoint inWindow) { QTest::mouseMove(host, inWindow); }
    void hover(int g) { QTest::mouseMove(gadget(g), centreOf(g)); }
    void press(int g) { QTest::mousePress(gadget(g), Qt::LeftButton, {}, centreOf(g)); }
    void release(int g) { QTest::mouseRelease(gadget(g), Qt::LeftButton, {}, centreOf(g)); }
    void leaveToPanel() { pointerTo({220, 20}); }   // a free spot, no control there
    static void runLoop() { QCoreApplication::processEvents(); }

    PanelHost* host = nullptr;
};

}  // namespace lv::buttons_test
