#pragma once
// What vantrel-drive does differently per platform: its entry point, which
// hands over the arguments as UTF-8, and how a user stops a run.

#include <string>
#include <vector>

class TCopyJob;

// The driver proper; argv[0] is the program.
int Drive(const std::vector<std::string>& argv);

// From here on a stop request (a signal, or on Windows Ctrl+C, Ctrl+Break or
// closing the console) stops job.
void WatchStopRequests(TCopyJob& job);

// Prints "Paused" and returns once a stop request has come.
void PauseUntilStopRequest();

// The job has ended: later requests no longer reach it.
void ForgetStopRequests();

// Ends the process as the stop request that came asks, so a shell or a
// service manager sees it; returns when none came.
void EndAsAStopRequestAsks();
