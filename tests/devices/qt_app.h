// The one Qt application object of a device test program, made on first use.
#pragma once

#include <QCoreApplication>

namespace lv::test {

inline QCoreApplication& qtApp() {
    if (QCoreApplication* a = QCoreApplication::instance()) return *a;
    static int argc = 1;
    static char name[] = "devices_test";
    static char* argv[] = {name, nullptr};
    return *new QCoreApplication(argc, argv);
}

}  // namespace lv::test
