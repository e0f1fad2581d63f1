#include "ui/window_hooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>

#include "app/hooks.h"

namespace lv {

namespace {

WindowHookTargets targets;   // set once on the main thread before any hook runs

std::array<std::atomic<int32_t>, 19> newest{};
std::atomic<bool> levelsPending{false};   // a set waits to be shown
std::atomic<bool> paintPosted{false};     // the main thread has been asked to show it
std::atomic<long long> paints{0};
std::atomic<int64_t> lastTickerFrameMs{-1000};
QElapsedTimer sinceLastPaint;   // main thread only
int frameMs = 16;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// While the ticker below the display steps, the main thread wakes for its
// frames anyway: the levels are shown with them instead of waking it again.
bool tickerRunning() { return nowMs() - lastTickerFrameMs.load(std::memory_order_relaxed) < 60; }

template <typename F>
void onMainThread(F f) {
    if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

void paintNow() {
    paintPosted.store(false);
    levelsPending.store(false);   // a set that arrives from now on asks again
    int32_t levels[19];
    for (int k = 0; k < 19; ++k) levels[k] = newest[k].load(std::memory_order_relaxed);
    sinceLastPaint.restart();
    paints.fetch_add(1, std::memory_order_relaxed);
    if (auto f = targets.paintLevels) f(levels);
}

// Main thread: paint now, or when one frame has passed since the last.
void paintDue() {
    const qint64 waited = sinceLastPaint.isValid() ? sinceLastPaint.elapsed() : frameMs;
    if (waited >= frameMs)
        paintNow();
    else
        QTimer::singleShot(static_cast<int>(frameMs - waited), Qt::PreciseTimer, QCoreApplication::instance(), paintNow);
}

void levelsHook(const int32_t* levels) {
    for (int k = 0; k < 18; ++k) newest[k].store(levels[k], std::memory_order_relaxed);
    levelsPending.store(true);
    if (tickerRunning()) return;   // its next frame shows them
    if (!paintPosted.exchange(true)) onMainThread(paintDue);
}

void noticeHook(const std::string& text, uint32_t rgb) {
    onMainThread([text, rgb] {
        if (auto f = targets.notice) f(text, rgb);
    });
}

void nameHook(const std::string& text, uint32_t rgb, int delayMs) {
    onMainThread([text, rgb, delayMs] {
        if (auto f = targets.name) f(text, rgb, delayMs);
    });
}

void remoteHook(int present) {
    onMainThread([present] {
        if (auto f = targets.remote) f(present);
    });
}

void errorHook(const std::string& title, const std::string& text) {
    onMainThread([title, text] {
        if (auto f = targets.error) {
            f(title, text);
            return;
        }
        // Not modal: the main loop and its timers carry on meanwhile.
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });
}

}  // namespace

void installWindowHooks(const WindowHookTargets& t) {
    targets = t;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const qreal rate = screen->refreshRate();
        if (rate >= 20 && rate <= 500) frameMs = static_cast<int>(1000.0 / rate);
    }
    hooks.refreshIndicator = levelsHook;
    hooks.showNotice = noticeHook;
    hooks.showName = nameHook;
    hooks.setRemoteIndicator = remoteHook;
    hooks.errorBox = errorHook;
}

void tickerFrameShown() {
    lastTickerFrameMs.store(nowMs(), std::memory_order_relaxed);
    if (levelsPending.load() && !paintPosted.load() &&
        (!sinceLastPaint.isValid() || sinceLastPaint.elapsed() >= frameMs))
        paintNow();
}

long long levelPaints() { return paints.load(); }

int levelFrameMs() { return frameMs; }

}  // namespace lv
