#pragma once
// Threads of Vantrel's own that take no asynchronous signals: they stay with
// the program's own threads, where its handlers and waits expect them.

#include <functional>
#include <thread>

std::thread StartQuietThread(std::function<void()> body);
