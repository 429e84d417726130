#include "threads/Cores.h"

#include <windows.h>

#include <bitset>
#include <thread>

std::size_t UsableCores()
{
    // The process's mask covers its processor group, at most 64 processors.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    std::size_t cores = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        cores = std::bitset<sizeof(DWORD_PTR) * 8>(process).count();
    if (cores == 0)
        cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}
