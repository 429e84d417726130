#include "DrivePlatform.h"

#include <atomic>
#include <iostream>

#include <windows.h>

#include "CopyJob.h"
#include "system/Win32Text.h"

namespace {

std::atomic<TCopyJob*> runningJob{nullptr};
std::atomic<bool> stopRequested{false};
HANDLE stopEvent = nullptr;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI StopOnConsoleEvent(DWORD)
{
    stopRequested = true;
    if (TCopyJob* job = runningJob.load())
        job->RequestStop();
    ::SetEvent(stopEvent);
    return TRUE;
}

}  // namespace

void WatchStopRequests(TCopyJob& job)
{
    stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    runningJob = &job;
    ::SetConsoleCtrlHandler(StopOnConsoleEvent, TRUE);
}

void PauseUntilStopRequest()
{
    std::cout << "Paused" << std::endl;
    ::WaitForSingleObject(stopEvent, INFINITE);
}

void ForgetStopRequests()
{
    runningJob = nullptr;
}

void EndAsAStopRequestAsks()
{
    if (stopRequested)
        ::ExitProcess(STATUS_CONTROL_C_EXIT);  // what Ctrl+C ends a console program with
}

// wmain: the arguments as typed, not squeezed through the ANSI code page.
int wmain(int argc, wchar_t** argv)
{
    // Output in UTF-8, for the console and for pipes alike.
    ::SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(Utf8Of(argv[i]));
    return Drive(args);
}
