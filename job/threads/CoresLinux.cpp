#include "threads/Cores.h"

#include <sched.h>

#include <thread>

std::size_t UsableCores()
{
    // A set large enough for any machine; the calling thread's mask is the
    // one its threads inherit.
    constexpr int kMostCpus = 4096;
    cpu_set_t* set = CPU_ALLOC(kMostCpus);
    const std::size_t size = CPU_ALLOC_SIZE(kMostCpus);
    std::size_t cores = 0;
    if (set && ::sched_getaffinity(0, size, set) == 0)
        cores = static_cast<std::size_t>(CPU_COUNT_S(size, set));
    if (set)
        CPU_FREE(set);
    if (cores == 0)
        cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}
