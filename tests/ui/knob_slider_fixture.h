// A stand-in main window for the knob and slider tests: 443 x 420, its face
// the current panel (image 80), registered as window 0, with both knobs and
// all 32 sliders on it, shown on the offscreen platform. Posted gadget
// events are recorded and, as the main loop does, handed to sliderEvent
// for gadgets 20..51.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/state.h"
#include "ui/gadget_events.h"
#include "ui/knob.h"
#include "ui/registry.h"
#include "ui/slider.h"

namespace lv {

class PanelStandIn : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image(80));
    }
};

inline std::vector<GadgetEvent>& postedEvents() {
    static std::vector<GadgetEvent> events;
    return events;
}

inline void mainLoopHandler(const GadgetEvent& e) {
    postedEvents().push_back(e);
    if (isSlider(e.gadget)) sliderEvent(e);
}

// Runs the gadget events posted so far, as the main loop's next turn does.
inline void runPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class KnobSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        setGadgetHandler(mainLoopHandler);
        panel = std::make_unique<PanelStandIn>();
        panel->setGeometry(100, 100, 443, 420);
        registerWindow(0, panel.get());
        createPanelKnobs(panel.get());
        createPanelSliders(panel.get());
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        runPostedEvents();
        postedEvents().clear();
    }

    void TearDown() override {
        runPostedEvents();
        setGadgetHandler(nullptr);
        sliderFollowUps = {};
        panel.reset();
        forgetGadgets();
        postedEvents().clear();
    }

    // The events posted for one gadget, of one type.
    static int countPosted(int gadget, int type) {
        int n = 0;
        for (const GadgetEvent& e : postedEvents()) n += e.gadget == gadget && e.type == type;
        return n;
    }

    std::unique_ptr<PanelStandIn> panel;
};

}  // namespace lv
