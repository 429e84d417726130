/*
 * Spreads the slices of a batch over helper threads and the calling thread, and returns when all
 * helpers taking part are done. Threads are started on demand and kept for later batches. Run
 * publishes a batch under m_mutex by raising m_batch; helper n takes slice n + 1, and the last one
 * to finish wakes Run.
 */
#include "threads/SliceCrew.h"

#include <algorithm>
#include <system_error>

#include "threads/QuietThread.h"

TSliceCrew::~TSliceCrew()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_batchReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void TSliceCrew::Run(std::size_t slices, const std::function<void(std::size_t)>& work)
{
    if (slices == 0)
        return;
    const std::size_t wanted = std::min(slices - 1, m_maxHelpers);
    while (m_threads.size() < wanted) {
        try {
            // seen is taken before m_batch is raised below, so a new thread still finds this batch
            // new even if it starts late.
            m_threads.push_back(
                StartQuietThread([this, helper = m_threads.size(), seen = m_batch] { Help(helper, seen); }));
        } catch (const std::system_error&) {
            break;  // no thread to be had: this one does the rest
        }
    }
    const std::size_t helped = std::min(wanted, m_threads.size());
    {
        std::lock_guard lock(m_mutex);
        m_work = &work;
        m_helped = helped;
        m_busy = helped;
        m_errors.assign(slices, nullptr);
        ++m_batch;
    }
    m_batchReady.notify_all();

    // Slice 0, then what no helper takes.
    std::exception_ptr error;
    std::size_t slice = 0;
    try {
        // With 5 slices and 2 helpers, this thread does 0, 3 and 4, the helpers 1 and 2.
        for (; slice < slices; slice = slice == 0 ? helped + 1 : slice + 1)
            work(slice);
    } catch (...) {
        error = std::current_exception();
    }
    std::unique_lock lock(m_mutex);
    // Needed after an exception too: helpers still use the caller's work by reference.
    m_sliceDone.wait(lock, [this] { return m_busy == 0; });
    m_work = nullptr;
    if (error)
        m_errors[slice] = error;
    // Of several exceptions, the one from the lowest slice is rethrown.
    for (const std::exception_ptr& thrown : m_errors) {
        if (thrown)
            std::rethrow_exception(thrown);
    }
}

void TSliceCrew::Help(std::size_t helper, std::size_t seen)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_batchReady.wait(lock, [&] { return m_ending || m_batch != seen; });
        if (m_ending)
            return;
        seen = m_batch;
        // m_busy doesn't count this helper, so it must not lower it.
        if (helper >= m_helped)
            continue;  // a smaller batch: nothing for this one
        const std::function<void(std::size_t)>& work = *m_work;
        const std::size_t slice = helper + 1;
        // Unlocked while working, or the slices would run one after another.
        lock.unlock();
        std::exception_ptr error;
        try {
            work(slice);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_errors[slice] = error;
        if (--m_busy == 0)
            m_sliceDone.notify_one();
    }
}
