#pragma once
// A run's pause: asked for from any thread, seen where the run would begin
// something new (a draw, a copy, a read), which then waits.

#include <atomic>
#include <chrono>
#include <thread>

// Returns once pause is cleared or stop is set. Looks every few
// milliseconds: a stop may come from a signal handler, which wakes nobody.
inline void WaitWhilePaused(const std::atomic<bool>& pause, const std::atomic<bool>& stop)
{
    while (pause.load(std::memory_order_relaxed) && !stop.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
