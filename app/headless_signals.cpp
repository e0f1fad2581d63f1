/*
 * Stop signals become one byte on a non-blocking pipe once saving is allowed; a QSocketNotifier on
 * the pipe's read end drains it on the main thread and runs the exit callback once. The same three
 * signals are masked and unmasked as a set, so installation opens the mask only after the handlers
 * are in place.
 */
#include "app/headless_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace lv {
namespace {

int signalPipe[2] = {-1, -1};
std::atomic<int> saveOnExit{0};

extern "C" void onSignal(int) {
    // Before exitSignalsSaveFromNow the handler ends the process itself; _exit, unlike exit, may
    // be called from a signal handler.
    if (saveOnExit.load() == 0) _exit(0);   // nothing read yet, nothing to save
    // write may change errno; restoring it leaves the interrupted code's error value as it was.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    return set;
}

}  // namespace

void holdExitSignals() {
    const sigset_t set = stopSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseExitSignals() {
    const sigset_t set = stopSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool installExitSignals() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    // Non-blocking: under a burst of signals a full pipe drops bytes instead of blocking the
    // handler, and the drain loop stops at an empty pipe.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        releaseExitSignals();
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);   // the terminal went away
    releaseExitSignals();
    return true;
}

void exitSignalsSaveFromNow() { saveOnExit.store(1); }

void watchExitSignals(QObject* parent, std::function<void()> onExit) {
    if (signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onExit] {
        char buffer[16];
        while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        notifier->setEnabled(false);   // one exit, however many signals come
        onExit();
    });
}

}  // namespace lv
