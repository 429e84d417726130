#include "DrivePlatform.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "CopyJob.h"
#include "threads/QuietThread.h"

namespace {

// The job a signal stops, and the signal that came.
TCopyJob* runningJob = nullptr;
volatile std::sig_atomic_t stopSignal = 0;
sigset_t stopSignals, previousMask;

// The signal as the watch below reads it, from another thread.
std::atomic<int> watchedSignal{0};

void StopOnSignal(int signal)
{
    stopSignal = signal;
    watchedSignal.store(signal);
    if (runningJob)
        runningJob->RequestStop();
}

// A stopped run that has made no step for this long is blocked where the
// stop cannot reach (a copy on the job's own thread reading a source that no
// longer answers): the program then ends as the signal asks, leaving that
// copy behind. Its temporary, if it has a name, goes with the next run into
// its folder. A clean-up that makes steps, on a slow medium or under strace,
// is waited for: cut short, it would leave its folders behind.
constexpr auto kStopLimit = std::chrono::milliseconds(1700);
std::atomic<bool> runEnded{false};

// On a thread of its own, looking a few times a second: a thread blocked in
// a FUSE read runs no handler, its signal stays pending, but a signal left
// to its default action still ends the process. steps is the job's
// (TCopyJob::Steps).
void WatchTheStop(const std::shared_ptr<const std::atomic<std::uint64_t>>& steps)
{
    int signal = 0;
    while (!signal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (runEnded.load())
            return;
        sigset_t pending;
        sigpending(&pending);
        for (int candidate : {SIGINT, SIGTERM, SIGHUP}) {
            if (watchedSignal.load() == candidate || sigismember(&pending, candidate) == 1)
                signal = candidate;
        }
    }
    std::uint64_t stepsSeen = steps->load();
    auto lastStep = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - lastStep < kStopLimit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (runEnded.load())
            return;
        if (const std::uint64_t now = steps->load(); now != stepsSeen) {
            stepsSeen = now;
            lastStep = std::chrono::steady_clock::now();
        }
    }
    static const char kText[] = "vantrel-drive: the run did not end after the stop; ended without it\n";
    [[maybe_unused]] const auto written = ::write(2, kText, sizeof kText - 1);
    std::signal(signal, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    std::raise(signal);
}

}  // namespace

void WatchStopRequests(TCopyJob& job)
{
    // Blocked until the job is known to the handler; the pause waits for them.
    sigemptyset(&stopSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, signal);
    sigprocmask(SIG_BLOCK, &stopSignals, &previousMask);
    struct sigaction action {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    runningJob = &job;
    try {
        StartQuietThread([steps = job.Steps()] { WatchTheStop(steps); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: a run blocked after a stop waits for its source.
    }
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

void PauseUntilStopRequest()
{
    // Blocked from here, so a signal sent on "Paused" cannot slip in before
    // the wait that it is to end.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    std::cout << "Paused" << std::endl;
    while (!stopSignal)
        sigsuspend(&previousMask);  // returns once a handler has run
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

void ForgetStopRequests()
{
    runEnded.store(true);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    runningJob = nullptr;
}

void EndAsAStopRequestAsks()
{
    if (!stopSignal)
        return;
    std::signal(stopSignal, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    std::raise(stopSignal);
}

int main(int argc, char** argv)
{
    // Like the window: the user's collation orders the pool, and system
    // messages come in the user's language.
    std::setlocale(LC_ALL, "");
    // Also like the window: under a file-size limit a copy fails and is
    // reported instead of ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    return Drive(std::vector<std::string>(argv, argv + argc));
}
