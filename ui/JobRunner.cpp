#include "JobRunner.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

// One host call on its way to the UI thread. Steps and deselections of the
// gathering walk are merged into one Walk op each time the UI thread is
// behind, so 100,000 entries cost a handful of hand-overs, not 200,000. Of
// the progress texts only the newest waits (m_progressText): it goes into
// the queue before the next call of another kind, so it never overtakes one.
struct TJobRunner::TOp {
    enum TKind {
        EnableCopy,
        Status,
        Repaint,
        ProgressMax,
        ProgressPosition,
        Walk,
        Information,
        Warning,
        Question,
        ProgressText,
        Result,
        Finished
    };
    TKind kind;
    std::int32_t value = 0;              // EnableCopy, ProgressMax, ProgressPosition; Walk: steps
    std::string text;                    // Status, Information, Warning, Question, ProgressText, Result
    std::vector<std::int32_t> deselect;  // Walk: entries to deselect, before the steps
    std::string detail;                  // ProgressText: the copy in progress
};

// The host the job sees on its thread.
class TJobRunner::TWorkerHost : public TJobHost {
public:
    explicit TWorkerHost(TJobRunner& runner) : m_runner(runner) {}

    // The snapshot of the source list is taken on the UI thread in chunks,
    // each a turn of the event loop, while the job already reads the entries
    // taken so far: a list of 100,000 entries neither holds the window nor
    // makes the job wait for all of it. Paths are kept for the selected
    // entries only: the job asks for no other. The UI thread writes an entry
    // only before it publishes it in m_taken, the job reads only published
    // ones and writes m_selected only afterwards.
    void BeginSnapshot(const TJobHost& window)
    {
        const std::int32_t count = std::max(window.SourceCount(), 0);
        m_selected.assign(std::size_t(count), 0);
        m_paths.assign(std::size_t(count), std::string());
        std::lock_guard lock(m_mutex);
        m_taken = 0;
        m_cancelled = false;
    }

    // Takes chunks for a few milliseconds, publishing each as it is taken;
    // false once the whole list is taken. A turn of a few milliseconds keeps
    // the window live, and the job, which measures one batch while the next
    // is taken, rarely waits for a turn of the event loop.
    bool TakeChunk(const TJobHost& window)
    {
        constexpr std::int32_t kChunk = 1024;
        constexpr auto kTurn = std::chrono::milliseconds(8);
        const auto turnEnd = std::chrono::steady_clock::now() + kTurn;
        const std::int32_t count = std::int32_t(m_selected.size());
        std::int32_t end = m_taken.load(std::memory_order_relaxed);
        do {
            const std::int32_t first = end;
            end = std::min<std::int32_t>(first + kChunk, count);
            for (std::int32_t i = first; i < end; ++i) {
                if (window.IsSourceSelected(i)) {
                    m_selected[std::size_t(i)] = 1;
                    m_paths[std::size_t(i)] = window.SourcePath(i);
                }
            }
            {
                std::lock_guard lock(m_mutex);
                m_taken.store(end, std::memory_order_release);
            }
            m_chunkTaken.notify_all();
        } while (end < count && std::chrono::steady_clock::now() < turnEnd);
        return end < count;
    }

    // The window is going: a job waiting for an entry gets none.
    void Cancel()
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_chunkTaken.notify_all();
    }

    void Clear()
    {
        std::vector<char>().swap(m_selected);
        std::vector<std::string>().swap(m_paths);
        m_taken = 0;
    }

    void EnableCopy(bool enabled) override { Post(TOp::EnableCopy, enabled ? 1 : 0); }
    void ShowStatus(const std::string& text) override { Post(TOp::Status, 0, text); }
    void RepaintWindow() override { Post(TOp::Repaint); }
    void SetProgressMax(std::int32_t count) override { Post(TOp::ProgressMax, count); }
    void SetProgressPosition(std::int32_t position) override { Post(TOp::ProgressPosition, position); }
    void StepProgress() override { Post(TOp::Walk, 1); }
    void ShowInformation(const std::string& text) override
    {
        m_runner.PostAndWait(TOp{TOp::Information, 0, text, {}, {}});
    }
    void ShowWarning(const std::string& text) override { m_runner.PostAndWait(TOp{TOp::Warning, 0, text, {}, {}}); }
    bool AskConfirmation(const std::string& text) override
    {
        return m_runner.PostAndWait(TOp{TOp::Question, 0, text, {}, {}});
    }
    void ShowProgressText(const std::string& text, const std::string& copyInProgress) override
    {
        m_runner.Post(TOp{TOp::ProgressText, 0, text, {}, copyInProgress});
    }
    void ShowResult(const std::string& text) override { Post(TOp::Result, 0, text); }
    std::int32_t SourceCount() const override { return std::int32_t(m_selected.size()); }
    bool IsSourceSelected(std::int32_t index) const override
    {
        return InRange(index) && Taken(index) && m_selected[std::size_t(index)];
    }
    std::string SourcePath(std::int32_t index) const override
    {
        return InRange(index) && Taken(index) ? m_paths[std::size_t(index)] : std::string();
    }
    void OrderNames(std::vector<std::string>& names) const override
    {
        m_runner.m_window.OrderNames(names);  // safe on the job's thread
    }
    void DeselectSource(std::int32_t index) override
    {
        if (!IsSourceSelected(index))
            return;
        m_selected[std::size_t(index)] = 0;
        m_runner.Post(TOp{TOp::Walk, 0, {}, {index}, {}});
    }

private:
    bool InRange(std::int32_t index) const { return index >= 0 && std::size_t(index) < m_selected.size(); }
    // Waits until the entry at index is taken; false when the window went first.
    bool Taken(std::int32_t index) const
    {
        if (index < m_taken.load(std::memory_order_acquire))
            return true;
        std::unique_lock lock(m_mutex);
        m_chunkTaken.wait(lock, [&] { return index < m_taken.load() || m_cancelled; });
        return index < m_taken.load();
    }
    void Post(TOp::TKind kind, std::int32_t value = 0, std::string text = {})
    {
        m_runner.Post(TOp{kind, value, std::move(text), {}, {}});
    }

    TJobRunner& m_runner;
    std::vector<char> m_selected;
    std::vector<std::string> m_paths;
    std::atomic<std::int32_t> m_taken{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_chunkTaken;
    bool m_cancelled = false;
};

TJobRunner::TJobRunner(TJobHost& window, QObject* parent)
    : QObject(parent),
      m_window(window),
      m_job(std::make_unique<TCopyJob>()),
      m_host(std::make_unique<TWorkerHost>(*this))
{}

TJobRunner::~TJobRunner()
{
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_stopped = true;
    }
    m_answered.notify_all();
    m_host->Cancel();
    if (m_worker.joinable()) {
        m_job->RequestStop();
        m_worker.join();
    }
}

bool TJobRunner::Start(const TJobSettings& settings)
{
    if (IsRunning())
        return false;
    m_lastError.clear();
    m_progress = 0;  // the job sets the bar to 0 before it steps
    {
        std::lock_guard lock(m_mutex);
        m_ops.clear();
        m_progressText.reset();
        m_stopped = false;
        m_boxPending = false;
    }
    m_host->BeginSnapshot(m_window);
    if (m_host->TakeChunk(m_window))
        QMetaObject::invokeMethod(this, &TJobRunner::TakeSnapshotChunk, Qt::QueuedConnection);
    m_job = std::make_unique<TCopyJob>();
    m_job->SetSeed(m_seed);
    m_worker = std::thread([this, settings, body = m_body]() {
        if (body)
            body(*m_job, settings, *m_host);
        else
            m_job->Run(settings, *m_host);
        Post(TOp{TOp::Finished, 0, {}, {}, {}});
    });
    return true;
}

void TJobRunner::TakeSnapshotChunk()
{
    // Between chunks the window serves its events, the job's host calls among them.
    if (IsRunning() && m_host->TakeChunk(m_window))
        QMetaObject::invokeMethod(this, &TJobRunner::TakeSnapshotChunk, Qt::QueuedConnection);
}

void TJobRunner::RequestStop()
{
    if (!IsRunning())
        return;
    m_job->RequestStop();
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    // A box still open would hold the job; close it unanswered.
    if (m_inBox) {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    }
}

void TJobRunner::Post(TOp op)
{
    std::lock_guard lock(m_mutex);
    if (m_abandoned)
        return;
    if (op.kind == TOp::ProgressText) {
        m_progressText = std::make_unique<TOp>(std::move(op));
        if (!m_drainPosted) {
            m_drainPosted = true;
            QMetaObject::invokeMethod(this, &TJobRunner::Drain, Qt::QueuedConnection);
        }
        return;
    }
    if (op.kind != TOp::Walk && m_progressText) {
        m_ops.push_back(std::move(*m_progressText));
        m_progressText.reset();
    }
    if (op.kind == TOp::Walk && !m_ops.empty() && m_ops.back().kind == TOp::Walk) {
        // Deselections and steps act on different controls, so applying a
        // batch's deselections before its steps shows the same result.
        TOp& last = m_ops.back();
        last.value += op.value;
        last.deselect.insert(last.deselect.end(), op.deselect.begin(), op.deselect.end());
        return;
    }
    m_ops.push_back(std::move(op));
    if (!m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(this, &TJobRunner::Drain, Qt::QueuedConnection);
    }
}

bool TJobRunner::PostAndWait(TOp op)
{
    std::unique_lock lock(m_mutex);
    if (m_stopped)
        return false;  // a stopped run shows no further boxes
    m_boxPending = true;
    m_answer = false;
    lock.unlock();
    Post(std::move(op));
    lock.lock();
    m_answered.wait(lock, [this]() { return !m_boxPending || m_abandoned; });
    return m_answer && !m_abandoned;
}

void TJobRunner::Drain()
{
    std::deque<TOp> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_ops);
        if (m_progressText) {
            batch.push_back(std::move(*m_progressText));
            m_progressText.reset();
        }
        m_drainPosted = false;
    }
    for (TOp& op : batch)
        Apply(op);
}

void TJobRunner::Apply(TOp& op)
{
    switch (op.kind) {
    case TOp::EnableCopy: m_window.EnableCopy(op.value != 0); break;
    case TOp::Status: m_window.ShowStatus(op.text); break;
    case TOp::Repaint: m_window.RepaintWindow(); break;
    case TOp::ProgressMax: m_window.SetProgressMax(op.value); break;
    case TOp::ProgressPosition:
        m_progress = op.value;
        m_window.SetProgressPosition(op.value);
        break;
    case TOp::Walk:
        for (std::int32_t index : op.deselect)
            m_window.DeselectSource(index);
        // A batch of steps moves the bar once, to where the steps one by one
        // would have left it.
        if (op.value == 1) {
            m_window.StepProgress();
        } else if (op.value > 1) {
            m_window.SetProgressPosition(m_progress + op.value);
        }
        m_progress += op.value;
        break;
    case TOp::ProgressText: m_window.ShowProgressText(op.text, op.detail); break;
    case TOp::Result: m_window.ShowResult(op.text); break;
    case TOp::Information:
    case TOp::Warning:
    case TOp::Question: {
        bool show;
        {
            std::lock_guard lock(m_mutex);
            show = !m_stopped;
        }
        bool answer = false;
        if (show) {
            m_inBox = true;
            if (op.kind == TOp::Information)
                m_window.ShowInformation(op.text);
            else if (op.kind == TOp::Warning)
                m_window.ShowWarning(op.text);
            else
                answer = m_window.AskConfirmation(op.text);
            m_inBox = false;
        }
        {
            std::lock_guard lock(m_mutex);
            m_answer = answer;
            m_boxPending = false;
        }
        m_answered.notify_all();
        break;
    }
    case TOp::Finished: Join(); break;
    }
}

void TJobRunner::Join()
{
    m_worker.join();
    m_host->Clear();
    m_lastError = m_job->LastError();
    emit Finished();
}
