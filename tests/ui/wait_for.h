// Runs the event loop until cond holds, at most limitMs (a generous bound,
// not a speed requirement); true when it held.
#pragma once

#include <QApplication>
#include <chrono>
#include <thread>

namespace lv {

template <class Cond>
bool waitFor(Cond cond, int limitMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace lv
