// Linux: the flag itself is the futex word.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "app/wake.h"

namespace lv {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the futex word is the atomic's own storage");

void sleepWhileEquals(const std::atomic<int>& flag, int expected, int timeoutMs) {
    if (flag.load() != expected) return;
    const timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    // Returns on a wake, a change of the value before sleeping, the time-out
    // or a signal; the callers look at the flag again in each case.
    syscall(SYS_futex, reinterpret_cast<const int*>(&flag), FUTEX_WAIT_PRIVATE, expected, &limit, nullptr, 0);
}

void wakeSleepers(std::atomic<int>& flag) {
    syscall(SYS_futex, reinterpret_cast<int*>(&flag), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace lv
