#include "CopyWorkers.h"

#include <exception>

TCopyWorkers::TCopyWorkers(int count, Copier copier, Observer observer, const std::atomic<bool>& stop)
    : m_count(count < 1 ? 1 : count),
      // Enough waiting copies to keep every worker busy while the job draws;
      // few enough that a stop has little to throw away.
      m_limit(static_cast<std::size_t>(m_count) * 8),
      m_copier(std::move(copier)),
      m_observer(std::move(observer)),
      m_stop(stop)
{
    if (m_count == 1)
        return;
    m_threads.reserve(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
        m_threads.push_back(StartQuietThread([this] { Work(); }));
}

TCopyWorkers::~TCopyWorkers()
{
    // Normally every copy has been taken back by now. After an error in the
    // run, the copies under way remove themselves at their next chunk.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_abandon.store(true);
        // Copies not begun are not made; a copy waiting for its chunk note
        // to be seen goes on, as nobody will look at it any more.
        m_queue.clear();
        for (TChunkNote* note : m_notes)
            note->Seen = true;
        m_notes.clear();
    }
    m_workReady.notify_all();
    m_changed.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void TCopyWorkers::Hand(TCopyOrder order)
{
    auto slot = std::make_shared<TSlot>();
    slot->Order = std::move(order);
    m_slots.push_back(slot);
    if (m_count == 1) {
        // No thread: the copy is made here, and the observer called from here.
        const std::string& target = slot->Order.Target;
        slot->Outcome = m_stop.load(std::memory_order_relaxed)
            ? FsResult::Stopped()
            : m_copier(slot->Order, [this, &target](std::int64_t written) {
                  if (m_observer)
                      m_observer(target, written);
                  return !m_stop.load(std::memory_order_relaxed);
              });
        slot->Done.store(true, std::memory_order_release);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(slot));
    }
    m_workReady.notify_one();
}

void TCopyWorkers::HandOutcome(TCopyOrder order, FsResult outcome)
{
    auto slot = std::make_shared<TSlot>();
    slot->Order = std::move(order);
    slot->Outcome = std::move(outcome);
    slot->Done.store(true, std::memory_order_release);
    m_slots.push_back(std::move(slot));
}

bool TCopyWorkers::OldestDone()
{
    if (m_slots.empty())
        return false;
    if (m_observer && m_count > 1) {
        // Chunk notes are seen here too, so a copy never waits for the job
        // to run out of draws.
        std::unique_lock<std::mutex> lock(m_mutex);
        WaitUntil(lock, [] { return true; });
    }
    return m_slots.front()->Done.load(std::memory_order_acquire);
}

TCopyWorkers::TDone TCopyWorkers::TakeOldest()
{
    std::shared_ptr<TSlot> slot = m_slots.front();
    WaitFor(*slot);
    m_slots.pop_front();
    return TDone{std::move(slot->Order), std::move(slot->Outcome), m_count > 1};
}

// Both wait for the youngest copy first: by the time it is done the older
// ones mostly are too, so the job wakes about once, not once per copy.
void TCopyWorkers::WaitForRoom()
{
    for (std::size_t i = (m_slots.size() + 1) / 2; i-- > 0;)
        WaitFor(*m_slots[i]);
}

void TCopyWorkers::WaitForAll()
{
    for (auto slot = m_slots.rbegin(); slot != m_slots.rend(); ++slot)
        WaitFor(**slot);
}

void TCopyWorkers::WaitFor(TSlot& slot)
{
    if (slot.Done.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_awaited = &slot;
    WaitUntil(lock, [&] { return slot.Done.load(std::memory_order_relaxed); });
    m_awaited = nullptr;
}

template <typename Condition>
void TCopyWorkers::WaitUntil(std::unique_lock<std::mutex>& lock, Condition done)
{
    for (;;) {
        while (!m_notes.empty()) {
            TChunkNote* note = m_notes.front();
            m_notes.erase(m_notes.begin());
            lock.unlock();
            m_observer(*note->Target, note->Written);
            lock.lock();
            note->Seen = true;
            m_changed.notify_all();
        }
        if (done())
            return;
        m_changed.wait(lock);
    }
}

bool TCopyWorkers::Proceed(const std::string& target, std::int64_t written)
{
    if (m_observer) {
        // The observer runs on the job's thread, as it did before there were
        // workers; this copy waits for it.
        TChunkNote note{&target, written};
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_closing) {
            m_notes.push_back(&note);
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return note.Seen; });
        }
    }
    return !m_stop.load(std::memory_order_relaxed) && !m_abandon.load(std::memory_order_relaxed);
}

void TCopyWorkers::Work()
{
    for (;;) {
        std::shared_ptr<TSlot> slot;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_workReady.wait(lock, [&] { return m_closing || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            slot = std::move(m_queue.front());
            m_queue.pop_front();
        }
        FsResult outcome;
        if (m_stop.load(std::memory_order_relaxed)) {
            outcome = FsResult::Stopped();
        } else {
            const std::string& target = slot->Order.Target;
            try {
                outcome = m_copier(slot->Order,
                                   [this, &target](std::int64_t written) { return Proceed(target, written); });
            } catch (const std::exception& error) {
                // Out of memory, most likely; the copy layer left no file.
                outcome = FsResult{.ok = false, .error = error.what()};
            }
        }
        slot->Outcome = std::move(outcome);
        bool awaited;
        {
            // Under the lock, so a job about to wait for this copy either
            // sees it done or is woken.
            std::lock_guard<std::mutex> lock(m_mutex);
            slot->Done.store(true, std::memory_order_release);
            awaited = m_awaited == slot.get();
        }
        if (awaited)
            m_changed.notify_all();
    }
}
