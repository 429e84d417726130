#pragma once
// Runs one TCopyJob on a thread of its own while the window is its view.
// The view's calls are handed to the UI thread in the order the job made
// them; the job reads the source list as it stood at Copy (TRunSources) on
// its own thread, and its deselections flow back to the window. The message boxes and questions block the job until they are
// closed; a question is answered Nein without being shown once the run is
// stopped or the window goes. Progress texts do not queue up: only the
// newest waits.

#include <QObject>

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

#include "CopyJob.h"
#include "RunSources.h"

class QTimer;

class TJobRunner : public QObject {
    Q_OBJECT
public:
    // window is the view whose operations run on the UI thread; it must
    // outlive the runner.
    explicit TJobRunner(TJobHost& window, QObject* parent = nullptr);
    // Stops a run still going, answers its boxes unseen and waits for it.
    ~TJobRunner() override;

    // Starts a run with settings over sources; false (and nothing done)
    // while one runs.
    bool Start(const TJobSettings& settings, std::shared_ptr<const TRunSources> sources);
    bool IsRunning() const { return m_worker.joinable(); }

    // Asks the run to end after the copy in progress; closes a box of the
    // run that is open. Finished follows once the job has returned.
    void RequestStop();

    // Holds the run while the window asks whether to stop: the job begins
    // no copy, and a box of the run waits until the hold ends.
    void Pause(bool pause);

    // The last run's error text when it ended by an error; empty otherwise.
    const std::string& LastError() const { return m_lastError; }
    const TRunSummary& LastRun() const { return m_job->LastRun(); }

    // Test seam for the job's repeatable draws.
    void SetSeed(std::optional<std::uint64_t> seed) { m_seed = seed; }

    // Test seam: what the worker runs instead of job.Run(settings, sources,
    // host), so a test can hold a run at a point of its choosing.
    using TJobBody =
        std::function<void(TCopyJob& job, const TJobSettings& settings, const TJobSources& sources, TJobHost& host)>;
    void SetJobBody(TJobBody body) { m_body = std::move(body); }

signals:
    // The job has returned and every host call it made has reached the window.
    void Finished();

private:
    class TWorkerHost;
    struct TOp;

    void Post(TOp op);  // of any kind but Walk
    // An entry to deselect, merged into the Walk waiting at the queue's end.
    void PostWalk(std::int32_t deselect);
    void PostDrain();  // under m_mutex
    // The answer to a question (Ja 1, Nein 0; a TRefillAnswer); 0 for the
    // other boxes and for a question not shown or closed unanswered.
    std::int32_t PostAndWait(TOp op);
    void Drain();
    void EndWalkPace();
    void Apply(TOp& op);
    void Join();

    TJobHost& m_window;
    std::unique_ptr<TCopyJob> m_job;  // a fresh one per run: a stop never outlives its run
    std::optional<std::uint64_t> m_seed;
    TJobBody m_body;
    std::unique_ptr<TWorkerHost> m_host;
    std::thread m_worker;
    std::string m_lastError;
    bool m_inBox = false;   // UI thread: a box of the run is open
    bool m_paused = false;  // UI thread: the run's boxes wait
    QTimer* m_walkPace;     // UI thread

    // Shared with the worker, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::deque<TOp> m_ops;
    std::unique_ptr<TOp> m_progressText;  // the newest progress text, not queued yet
    bool m_drainPosted = false;
    bool m_walkPaced = false;   // a walk waits for m_walkPace instead of draining at once
    bool m_boxPending = false;  // the worker waits for a box to be closed
    std::int32_t m_answer = 0;  // to the last question, as PostAndWait gives it
    bool m_stopped = false;     // no further boxes are shown
    bool m_abandoned = false;   // the window is going: drop every host call
};
