#include "run/CopyWorkers.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "threads/QuietThread.h"

namespace {

// How often a job waiting for copies looks whether a stop was asked for: a
// stop comes from a signal handler, which cannot wake it.
constexpr auto kStopPoll = std::chrono::milliseconds(100);

}  // namespace

TCopyWorkers::TCopyWorkers(int count, TCopier copier, TObserver observer, std::shared_ptr<const std::atomic<bool>> stop)
    : m_count(count < 1 ? 1 : count),
      m_observer(std::move(observer)),
      m_shared(std::make_shared<TShared>())
{
    m_shared->Copy = std::move(copier);
    m_shared->Stop = std::move(stop);
    m_shared->Observed = static_cast<bool>(m_observer);
    if (m_count > 1) {
        m_threads.reserve(static_cast<std::size_t>(m_count));
        for (int i = 0; i < m_count; ++i) {
            try {
                {
                    std::lock_guard<std::mutex> lock(m_shared->Mutex);
                    ++m_shared->Running;
                }
                m_threads.push_back(StartQuietThread([shared = m_shared] { Work(shared); }));
            } catch (const std::system_error&) {
                // No thread to be had (a limit on threads): the ones started
                // do the copies, or none and the job's own thread does.
                std::lock_guard<std::mutex> lock(m_shared->Mutex);
                --m_shared->Running;
                break;
            }
        }
        m_count = m_threads.empty() ? 1 : std::max(2, static_cast<int>(m_threads.size()));
    }
    // Enough waiting copies to keep every worker busy while the job draws;
    // few enough that a stop has little to throw away.
    m_limit = static_cast<std::size_t>(m_count) * 8;
}

TCopyWorkers::~TCopyWorkers()
{
    // Normally every copy has been taken back by now. After an error in the
    // run, the copies under way remove themselves at their next chunk.
    TShared& shared = *m_shared;
    std::unique_lock<std::mutex> lock(shared.Mutex);
    shared.Closing = true;
    shared.Abandon.store(true);
    // Copies not begun are not made; a copy waiting for its chunk note
    // to be seen goes on, as nobody will look at it any more.
    shared.Queue.clear();
    for (TChunkNote* note : shared.Notes)
        note->Seen = true;
    shared.Notes.clear();
    shared.WorkReady.notify_all();
    shared.Changed.notify_all();
    // A worker blocked in its source or its medium is not waited for longer
    // than a stop may take; it ends on its own, holding what it uses.
    const auto deadline = (m_stopSeen ? *m_stopSeen : std::chrono::steady_clock::now()) + kStopGrace;
    const bool allEnded =
        m_gaveUp ? shared.Running == 0 : shared.Changed.wait_until(lock, deadline, [&] { return shared.Running == 0; });
    lock.unlock();
    for (auto& thread : m_threads) {
        if (allEnded)
            thread.join();
        else
            thread.detach();
    }
}

void TCopyWorkers::Hand(TCopyOrder order)
{
    auto slot = std::make_shared<TSlot>();
    slot->Order = std::move(order);
    m_slots.push_back(slot);
    if (m_count == 1) {
        // No thread: the copy is made here, and the observer called from here.
        const std::string& target = slot->Order.Target;
        const std::atomic<bool>& stop = *m_shared->Stop;
        slot->Outcome = stop.load(std::memory_order_relaxed)
            ? TFsResult::Stopped()
            : m_shared->Copy(slot->Order, [this, &target, &stop](std::int64_t written) {
                  if (m_observer)
                      m_observer(target, written);
                  return !stop.load(std::memory_order_relaxed);
              });
        slot->Done.store(true, std::memory_order_release);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_shared->Mutex);
        m_shared->Queue.push_back(std::move(slot));
    }
    m_shared->WorkReady.notify_one();
}

void TCopyWorkers::HandOutcome(TCopyOrder order, TFsResult outcome)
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
    if (m_gaveUp)
        return true;
    if (m_observer && m_count > 1) {
        // Chunk notes are seen here too, so a copy never waits for the job
        // to run out of draws.
        std::unique_lock<std::mutex> lock(m_shared->Mutex);
        WaitUntil(lock, [] { return true; });
    }
    return m_slots.front()->Done.load(std::memory_order_acquire);
}

TCopyWorkers::TDone TCopyWorkers::TakeOldest()
{
    std::shared_ptr<TSlot> slot = m_slots.front();
    WaitFor(*slot);
    m_slots.pop_front();
    if (!slot->Done.load(std::memory_order_acquire)) {
        // Left behind: its worker still reads the order.
        return TDone{slot->Order, TFsResult::Stopped(), m_count > 1};
    }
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
    if (m_gaveUp || slot.Done.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(m_shared->Mutex);
    m_shared->Awaited = &slot;
    struct TForget {
        const TSlot*& awaited;
        ~TForget() { awaited = nullptr; }
    } forget{m_shared->Awaited};
    WaitUntil(lock, [&] { return slot.Done.load(std::memory_order_relaxed); });
}

template <typename Condition> bool TCopyWorkers::WaitUntil(std::unique_lock<std::mutex>& lock, Condition done)
{
    TShared& shared = *m_shared;
    for (;;) {
        while (!shared.Notes.empty()) {
            TChunkNote* note = shared.Notes.front();
            shared.Notes.erase(shared.Notes.begin());
            lock.unlock();
            try {
                m_observer(*note->Target, note->Written);
            } catch (...) {
                // The copy waiting for its note must not wait for ever: the
                // run ends by this error, and the copy stops at once.
                lock.lock();
                note->Seen = true;
                shared.Changed.notify_all();
                throw;
            }
            lock.lock();
            note->Seen = true;
            shared.Changed.notify_all();
        }
        if (done())
            return true;
        if (!StopRequested()) {
            shared.Changed.wait_for(lock, kStopPoll);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!m_stopSeen)
            m_stopSeen = now;
        if (now >= *m_stopSeen + kStopGrace) {
            // A copy that has not come back by now is blocked where a stop
            // cannot reach it (a source that no longer answers).
            m_gaveUp = true;
            shared.Abandon.store(true);
            shared.Changed.notify_all();
            return false;
        }
        shared.Changed.wait_until(lock, std::min(now + kStopPoll, *m_stopSeen + kStopGrace));
    }
}

bool TCopyWorkers::Proceed(TShared& shared, const std::string& target, std::int64_t written)
{
    if (shared.Observed) {
        // The observer runs on the job's thread, as it did before there were
        // workers; this copy waits for it.
        TChunkNote note{&target, written};
        std::unique_lock<std::mutex> lock(shared.Mutex);
        if (!shared.Closing && !shared.Abandon.load(std::memory_order_relaxed)) {
            shared.Notes.push_back(&note);
            shared.Changed.notify_all();
            shared.Changed.wait(lock, [&] { return note.Seen || shared.Abandon.load(std::memory_order_relaxed); });
            if (!note.Seen)
                std::erase(shared.Notes, &note);
        }
    }
    return !shared.Abandon.load(std::memory_order_relaxed) && !shared.Stop->load(std::memory_order_relaxed);
}

void TCopyWorkers::Work(const std::shared_ptr<TShared>& sharedState)
{
    TShared& shared = *sharedState;
    for (;;) {
        std::shared_ptr<TSlot> slot;
        {
            std::unique_lock<std::mutex> lock(shared.Mutex);
            shared.WorkReady.wait(lock, [&] { return shared.Closing || !shared.Queue.empty(); });
            if (shared.Queue.empty()) {
                --shared.Running;
                shared.Changed.notify_all();
                return;
            }
            slot = std::move(shared.Queue.front());
            shared.Queue.pop_front();
        }
        TFsResult outcome;
        if (shared.Stop->load(std::memory_order_relaxed)) {
            outcome = TFsResult::Stopped();
        } else {
            const std::string& target = slot->Order.Target;
            try {
                outcome = shared.Copy(
                    slot->Order, [&shared, &target](std::int64_t written) { return Proceed(shared, target, written); });
            } catch (const std::exception& error) {
                // Out of memory, most likely; the copy layer left no file.
                outcome = TFsResult::Failed(TFsError::Other, error.what());
            }
        }
        slot->Outcome = std::move(outcome);
        bool awaited;
        {
            // Under the lock, so a job about to wait for this copy either
            // sees it done or is woken.
            std::lock_guard<std::mutex> lock(shared.Mutex);
            slot->Done.store(true, std::memory_order_release);
            awaited = shared.Awaited == slot.get();
        }
        if (awaited)
            shared.Changed.notify_all();
    }
}
