#pragma once
// A few threads that make the copies of one run while the job draws the
// next ones. Copies go in and their outcomes come out in the order the job
// handed them in, so the job counts, steps and reports as if it had copied
// each file itself before drawing the next. Only the job's thread calls in.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "system/FileCopy.h"

struct TCopyOrder {
    std::string Source;
    std::string Target;
    std::int64_t Bytes = 0;
    bool FolderNew = false;  // Target's folder was made by this run
    TFolderRef Folder;       // Target's folder, held open; null: it could not be made
    // Where copies go into place in the order of the draws: the copy's
    // file, staged by the copier and placed when the job takes it back.
    std::shared_ptr<TStagedCopy> Staged;
    std::uint64_t ContentHash = 0;  // of the bytes copied, once made, for the read-back
    bool Alone = false;             // made while no other copy was under way
};

class TCopyWorkers {
public:
    // Makes one copy; proceed goes into its TCopyRequest. Called on a worker
    // thread, several at once.
    using TCopier = std::function<TFsResult(const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed)>;
    // Told, on the job's thread, how far a copy has come.
    using TObserver = std::function<void(const std::string& target, std::int64_t written)>;

    // count threads (1: none, every copy is made in Hand; also when no
    // thread can be started). A copy that has not begun when stop is set is
    // not made; one under way removes itself at its next chunk. One that
    // does not come back within kStopGrace of the stop (a source that no
    // longer answers) is left behind and counts as stopped: its thread
    // keeps the copier and stop alive until it returns.
    TCopyWorkers(int count, TCopier copier, TObserver observer, std::shared_ptr<const std::atomic<bool>> stop);
    ~TCopyWorkers();  // waits for the copies under way, which stop, at most kStopGrace
    TCopyWorkers(const TCopyWorkers&) = delete;
    TCopyWorkers& operator=(const TCopyWorkers&) = delete;

    static constexpr std::chrono::milliseconds kStopGrace{1000};

    // Hands in a copy, or an outcome known without copying (a refusal).
    void Hand(TCopyOrder order);
    void HandOutcome(TCopyOrder order, TFsResult outcome);

    // Whether the oldest copy not yet taken back is done; never waits.
    bool OldestDone();
    // Whether copies are handed in and not taken back.
    bool Pending() const { return !m_slots.empty(); }
    // Whether as many copies wait as the bound lets in; the job then waits
    // for room before it hands in the next.
    bool Full() const { return m_slots.size() >= m_limit; }
    // Waits until the older half of the copies handed in is done. Waiting
    // for a batch, not for each copy, lets the job sleep while the workers
    // copy, instead of waking it after every file.
    void WaitForRoom();
    // Takes back the oldest copy handed in, waiting until it is done.
    struct TDone {
        TCopyOrder Order;
        TFsResult Outcome;
        bool Overlapped = false;  // other copies were being made at the same time
    };
    TDone TakeOldest();
    // Waits until every copy handed in is done, without taking any back.
    void WaitForAll();

    int Count() const { return m_count; }
    // How many copies may be handed in and not taken back at most.
    std::size_t Limit() const { return m_limit; }

private:
    struct TSlot {
        TCopyOrder Order;
        TFsResult Outcome;
        // Set by the worker once Outcome is written; read without the lock.
        std::atomic<bool> Done{false};
    };
    struct TChunkNote {
        const std::string* Target;
        std::int64_t Written;
        bool Seen = false;
    };
    // What the workers share with the job; a worker left behind holds it
    // after the job has gone.
    struct TShared {
        TCopier Copy;
        bool Observed = false;  // whether chunk notes go to an observer
        std::shared_ptr<const std::atomic<bool>> Stop;
        std::mutex Mutex;
        std::condition_variable WorkReady;         // for the workers
        std::condition_variable Changed;           // for the job: a copy done, a chunk note, a worker ended
        std::deque<std::shared_ptr<TSlot>> Queue;  // not begun yet
        std::vector<TChunkNote*> Notes;            // waiting for the observer
        const TSlot* Awaited = nullptr;            // the copy the job waits for
        bool Closing = false;
        int Running = 0;  // worker threads not ended
        std::atomic<bool> Abandon{false};
    };

    static void Work(const std::shared_ptr<TShared>& shared);
    static bool Proceed(TShared& shared, const std::string& target, std::int64_t written);
    // Waits, passing chunk notes to the observer, until done() holds; false
    // when it gave up, the stop's grace being over.
    template <typename Condition> bool WaitUntil(std::unique_lock<std::mutex>& lock, Condition done);
    // Waits until slot is done; only its copy's end wakes the job.
    void WaitFor(TSlot& slot);
    bool StopRequested() const { return m_shared->Stop->load(std::memory_order_relaxed); }

    int m_count;
    std::size_t m_limit;
    TObserver m_observer;
    std::shared_ptr<TShared> m_shared;
    std::deque<std::shared_ptr<TSlot>> m_slots;                       // handed in, not taken back; job's thread only
    std::optional<std::chrono::steady_clock::time_point> m_stopSeen;  // job's thread only
    bool m_gaveUp = false;  // the grace is over: copies not done count as stopped
    std::vector<std::thread> m_threads;
};
