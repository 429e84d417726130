#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP end Vantrel the way closing its window does.

#include <functional>

// From now on each of the three signals calls end on the UI thread, once per
// signal received. Call it once, after the application object exists.
void RouteEndSignals(std::function<void()> end);
