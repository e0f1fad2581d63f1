/*
 * Queues text chunks under one lock and writes them from a single detached thread, started by the
 * first terminalWrite. The writer takes one chunk off the queue and writes it with the lock
 * released. Only then does it subtract its size and notify, so queuedBytes and terminalDrain both
 * count the chunk in flight until it is fully written.
 */
#include "app/terminal_out.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "app/state.h"

namespace lv {

namespace {

struct Chunk {
    int fd;
    std::string text;
};

std::mutex queueLock;
std::condition_variable queueChanged;
std::deque<Chunk> queue;
std::size_t queuedBytes = 0;
bool writing = false;         // the writer holds a chunk outside the queue
bool writerStarted = false;

void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;   // reader gone: the text is lost, nothing else
        done += static_cast<size_t>(n);
    }
}

void writer() {
    nameThisThread("lv-terminal");
    std::unique_lock<std::mutex> g(queueLock);
    for (;;) {
        queueChanged.wait(g, [] { return !queue.empty(); });
        Chunk c = std::move(queue.front());
        queue.pop_front();
        writing = true;
        g.unlock();
        writeAll(c.fd, c.text);
        g.lock();
        queuedBytes -= c.text.size();
        writing = false;
        queueChanged.notify_all();
    }
}

}  // namespace

void terminalWrite(int fd, std::string text) {
    if (text.empty()) return;
    std::lock_guard<std::mutex> g(queueLock);
    // A chunk that would pass the limit is dropped whole, not cut: with 62 KiB waiting, a 3 KiB
    // chunk is lost while a 2 KiB one still fits.
    if (queuedBytes + text.size() > terminalQueueLimit) return;
    if (!writerStarted) {
        std::thread(writer).detach();
        writerStarted = true;
    }
    queuedBytes += text.size();
    queue.push_back({fd, std::move(text)});
    queueChanged.notify_all();
}

bool terminalDrain(int timeoutMs) {
    std::unique_lock<std::mutex> g(queueLock);
    // Returns the predicate's value at the end, so false means text was still queued or being
    // written when timeoutMs ran out.
    return queueChanged.wait_for(g, std::chrono::milliseconds(timeoutMs),
                                 [] { return queue.empty() && !writing; });
}

}  // namespace lv
