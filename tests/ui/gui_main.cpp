// Entry of the window tests: Qt's offscreen platform (no display needed),
// one QApplication for the whole run, the built-in fonts and pictures loaded
// as the program loads them.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/registry.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    lv::registerBuiltInFonts();
    lv::loadBuiltInImages();
    return RUN_ALL_TESTS();
}
