#include "JobRunner.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

// One host call on its way to the UI thread. Deselections of the gathering
// walk are merged into one Walk op each time the UI thread is behind, so
// 100,000 entries cost a handful of hand-overs, not 100,000. Of
// the progress texts only the newest waits (m_progressText): it goes into
// the queue before the next call of another kind, so it never overtakes one.
struct TJobRunner::TOp {
    enum TKind {
        EnableCopy,
        Status,
        Phase,
        Repaint,
        ProgressMax,
        ProgressPosition,
        Walk,
        Information,
        Warning,
        Question,
        Refill,
        ProgressText,
        Result,
        Finished
    };
    TKind kind;
    std::int32_t value = 0;              // EnableCopy, Phase, ProgressMax, ProgressPosition
    TJobText text;                       // Status, Information, Warning, Question, Refill, ProgressText, Result
    std::vector<std::int32_t> deselect;  // Walk: entries to deselect
    std::string detail;                  // ProgressText: the copy in progress
};

// The sources and the view the job sees on its thread.
class TJobRunner::TWorkerHost : public TJobSources, public TJobHost {
public:
    explicit TWorkerHost(TJobRunner& runner) : m_runner(runner) {}

    // On the UI thread, before the run's thread starts and after it ended.
    void Begin(std::shared_ptr<const TRunSources> sources)
    {
        m_selected = sources->Selected();
        m_sources = std::move(sources);
    }
    void Clear()
    {
        m_sources.reset();
        std::vector<char>().swap(m_selected);
    }

    void EnableCopy(bool enabled) override { Post(TOp::EnableCopy, enabled ? 1 : 0); }
    void ShowStatus(const TJobText& text) override { Post(TOp::Status, 0, text); }
    void ShowPhase(TRunPhase phase) override { Post(TOp::Phase, static_cast<std::int32_t>(phase)); }
    void RepaintWindow() override { Post(TOp::Repaint); }
    void SetProgressMax(std::int32_t count) override { Post(TOp::ProgressMax, count); }
    void SetProgressPosition(std::int32_t position) override { Post(TOp::ProgressPosition, position); }
    void ShowInformation(const TJobText& text) override
    {
        m_runner.PostAndWait(TOp{TOp::Information, 0, text, {}, {}});
    }
    void ShowWarning(const TJobText& text) override { m_runner.PostAndWait(TOp{TOp::Warning, 0, text, {}, {}}); }
    bool AskConfirmation(const TJobText& text) override
    {
        return m_runner.PostAndWait(TOp{TOp::Question, 0, text, {}, {}}) != 0;
    }
    TRefillAnswer AskReplaceOrAdd(const TJobText& text) override
    {
        static_assert(TRefillAnswer{} == TRefillAnswer::Stop, "a question not shown answers Abbrechen");
        return static_cast<TRefillAnswer>(m_runner.PostAndWait(TOp{TOp::Refill, 0, text, {}, {}}));
    }
    void ShowProgressText(const TJobText& text, const std::string& copyInProgress) override
    {
        m_runner.Post(TOp{TOp::ProgressText, 0, text, {}, copyInProgress});
    }
    void ShowResult(const TJobText& text) override { Post(TOp::Result, 0, text); }
    std::int32_t SourceCount() const override { return std::int32_t(m_selected.size()); }
    bool IsSourceSelected(std::int32_t index) const override
    {
        return index >= 0 && std::size_t(index) < m_selected.size() && m_selected[std::size_t(index)];
    }
    std::string SourcePath(std::int32_t index) const override { return m_sources->JobPathOf(index); }
    void OrderNames(std::vector<std::string>& names) const override { m_sources->OrderNames(names); }
    void DeselectSource(std::int32_t index) override
    {
        if (!IsSourceSelected(index))
            return;
        m_selected[std::size_t(index)] = 0;
        m_runner.PostWalk(index);
    }

private:
    void Post(TOp::TKind kind, std::int32_t value = 0, TJobText text = {})
    {
        m_runner.Post(TOp{kind, value, std::move(text), {}, {}});
    }

    TJobRunner& m_runner;
    std::shared_ptr<const TRunSources> m_sources;
    std::vector<char> m_selected;  // the run's own flags: the job's deselections take effect at once
};

TJobRunner::TJobRunner(TJobHost& window, QObject* parent)
    : QObject(parent),
      m_window(window),
      m_job(std::make_unique<TCopyJob>()),
      m_host(std::make_unique<TWorkerHost>(*this)),
      m_walkPace(new QTimer(this))
{
    // The list's selection follows the walk a few dozen times a second;
    // more would only be paints that hold the UI thread and the processor
    // from the run.
    m_walkPace->setSingleShot(true);
    m_walkPace->setInterval(30);
    connect(m_walkPace, &QTimer::timeout, this, &TJobRunner::EndWalkPace);
}

TJobRunner::~TJobRunner()
{
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_stopped = true;
    }
    m_answered.notify_all();
    if (m_worker.joinable()) {
        m_job->RequestStop();
        m_worker.join();
    }
}

bool TJobRunner::Start(const TJobSettings& settings, std::shared_ptr<const TRunSources> sources)
{
    if (IsRunning())
        return false;
    m_lastError.clear();
    m_paused = false;
    {
        std::lock_guard lock(m_mutex);
        m_ops.clear();
        m_progressText.reset();
        m_stopped = false;
        m_boxPending = false;
    }
    m_host->Begin(std::move(sources));
    m_job = std::make_unique<TCopyJob>();
    m_job->SetSeed(m_seed);
    m_worker = std::thread([this, settings, body = m_body]() {
        if (body)
            body(*m_job, settings, *m_host, *m_host);
        else
            m_job->Run(settings, *m_host, *m_host);
        Post(TOp{TOp::Finished, 0, {}, {}, {}});
    });
    return true;
}

void TJobRunner::RequestStop()
{
    if (!IsRunning())
        return;
    m_job->RequestStop();
    m_paused = false;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        // A box held by the pause is now answered unseen.
        if (!m_ops.empty())
            PostDrain();
    }
    // A box still open would hold the job; close it unanswered.
    if (m_inBox) {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    }
}

void TJobRunner::Pause(bool pause)
{
    if (!IsRunning() || pause == m_paused)
        return;
    m_paused = pause;
    m_job->RequestPause(pause);
    if (pause)
        return;
    // A box that waited goes on now.
    std::lock_guard lock(m_mutex);
    if (!m_ops.empty())
        PostDrain();
}

void TJobRunner::Post(TOp op)
{
    std::lock_guard lock(m_mutex);
    if (m_abandoned)
        return;
    if (op.kind == TOp::ProgressText) {
        m_progressText = std::make_unique<TOp>(std::move(op));
        PostDrain();
        return;
    }
    if (m_progressText) {
        m_ops.push_back(std::move(*m_progressText));
        m_progressText.reset();
    }
    m_ops.push_back(std::move(op));
    PostDrain();
}

void TJobRunner::PostWalk(std::int32_t deselect)
{
    // Called for every entry deselected: no allocation while the window is
    // behind, which is most of the time.
    std::lock_guard lock(m_mutex);
    if (m_abandoned)
        return;
    if (m_ops.empty() || m_ops.back().kind != TOp::Walk) {
        m_ops.push_back(TOp{TOp::Walk, 0, {}, {}, {}});
        if (!m_walkPaced)
            PostDrain();
    }
    m_ops.back().deselect.push_back(deselect);
}

void TJobRunner::PostDrain()
{
    if (!m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(this, &TJobRunner::Drain, Qt::QueuedConnection);
    }
}

std::int32_t TJobRunner::PostAndWait(TOp op)
{
    std::unique_lock lock(m_mutex);
    if (m_stopped)
        return 0;  // a stopped run shows no further boxes
    m_boxPending = true;
    m_answer = 0;
    lock.unlock();
    Post(std::move(op));
    lock.lock();
    m_answered.wait(lock, [this]() { return !m_boxPending || m_abandoned; });
    return m_abandoned ? 0 : m_answer;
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
    bool walked = false;
    while (!batch.empty()) {
        TOp& op = batch.front();
        const bool box = op.kind == TOp::Information || op.kind == TOp::Warning || op.kind == TOp::Question
            || op.kind == TOp::Refill;
        if (m_paused && box) {
            // No box of the run opens over the question whether to stop; it
            // and what came after it wait for the hold to end.
            std::lock_guard lock(m_mutex);
            for (TOp& later : m_ops)
                batch.push_back(std::move(later));
            m_ops = std::move(batch);
            break;
        }
        walked = walked || op.kind == TOp::Walk;
        Apply(op);
        batch.pop_front();
    }
    if (walked) {
        // The walk's steps and deselections wait for the next pace; a call
        // of another kind still drains at once, the waiting walk first.
        std::lock_guard lock(m_mutex);
        m_walkPaced = true;
        m_walkPace->start();
    }
}

void TJobRunner::EndWalkPace()
{
    std::lock_guard lock(m_mutex);
    m_walkPaced = false;
    if (!m_ops.empty())
        PostDrain();
}

void TJobRunner::Apply(TOp& op)
{
    switch (op.kind) {
    case TOp::EnableCopy: m_window.EnableCopy(op.value != 0); break;
    case TOp::Status: m_window.ShowStatus(op.text); break;
    case TOp::Phase: m_window.ShowPhase(static_cast<TRunPhase>(op.value)); break;
    case TOp::Repaint: m_window.RepaintWindow(); break;
    case TOp::ProgressMax: m_window.SetProgressMax(op.value); break;
    case TOp::ProgressPosition: m_window.SetProgressPosition(op.value); break;
    case TOp::Walk:
        for (std::int32_t index : op.deselect)
            m_window.DeselectSource(index);
        break;
    case TOp::ProgressText: m_window.ShowProgressText(op.text, op.detail); break;
    case TOp::Result: m_window.ShowResult(op.text); break;
    case TOp::Information:
    case TOp::Warning:
    case TOp::Question:
    case TOp::Refill: {
        bool show;
        {
            std::lock_guard lock(m_mutex);
            show = !m_stopped;
        }
        std::int32_t answer = 0;
        if (show) {
            m_inBox = true;
            if (op.kind == TOp::Information)
                m_window.ShowInformation(op.text);
            else if (op.kind == TOp::Warning)
                m_window.ShowWarning(op.text);
            else if (op.kind == TOp::Question)
                answer = m_window.AskConfirmation(op.text) ? 1 : 0;
            else
                answer = static_cast<std::int32_t>(m_window.AskReplaceOrAdd(op.text));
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
