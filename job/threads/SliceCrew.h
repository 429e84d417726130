#pragma once
// Helper threads that work on slices of a batch beside the thread that owns
// them, kept for batch after batch. The gathering measures its selection in
// batches; a thread started per batch took up to 2 ms to begin work in the
// window's process, as long as a tenth of the batch, where a waiting helper
// begins within microseconds.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TSliceCrew {
public:
    // Up to helpers threads, each started when a batch first needs it.
    explicit TSliceCrew(std::size_t helpers) : m_maxHelpers(helpers) {}
    ~TSliceCrew();  // ends and waits for the helpers
    TSliceCrew(const TSliceCrew&) = delete;
    TSliceCrew& operator=(const TSliceCrew&) = delete;

    // Runs work(0) ... work(slices - 1), each once, slice 0 on this thread
    // and the others on helpers; whatever no helper can take (no thread to
    // be had) runs here too. Returns when every slice is done; an exception
    // from a slice is thrown here, the first one by slice number.
    void Run(std::size_t slices, const std::function<void(std::size_t)>& work);

private:
    // Helper number helper takes slice helper + 1 of each batch after seen.
    void Help(std::size_t helper, std::size_t seen);

    const std::size_t m_maxHelpers;
    std::vector<std::thread> m_threads;  // owner's thread only
    std::mutex m_mutex;
    std::condition_variable m_batchReady;
    std::condition_variable m_sliceDone;
    // Under m_mutex.
    const std::function<void(std::size_t)>* m_work = nullptr;
    std::size_t m_helped = 0;  // helpers with a slice in this batch
    std::size_t m_batch = 0;   // counts the batches, so a helper takes each once
    std::size_t m_busy = 0;    // helpers still on a slice of this batch
    std::vector<std::exception_ptr> m_errors;
    bool m_ending = false;
};
