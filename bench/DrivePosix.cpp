#include "DrivePlatform.h"

#include <clocale>
#include <csignal>
#include <iostream>

#include <signal.h>

#include "CopyJob.h"

namespace {

// The job a signal stops, and the signal that came.
TCopyJob* runningJob = nullptr;
volatile std::sig_atomic_t stopSignal = 0;
sigset_t stopSignals, previousMask;

void StopOnSignal(int signal)
{
    stopSignal = signal;
    if (runningJob)
        runningJob->RequestStop();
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
