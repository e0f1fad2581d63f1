/*
 * Pins the calling thread to one CPU it may use: the one it runs on now if that is allowed,
 * otherwise the highest-numbered allowed CPU. Returns -1 when fewer than two CPUs are allowed or a
 * call fails.
 */
#include "app/headless_cpu.h"

#include <sched.h>

namespace lv {

int keepThreadsOnOneCpu() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return -1;
    int cpu = sched_getcpu();
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) {
        cpu = -1;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed)) cpu = c;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
}

}  // namespace lv
