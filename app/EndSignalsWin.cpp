#include "EndSignals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace {

std::function<void()> g_end;

// Runs on a thread the system starts for the event; the UI thread does the rest.
BOOL WINAPI OnConsoleEvent(DWORD)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), g_end, Qt::QueuedConnection);
    return TRUE;
}

}  // namespace

// A window program has no console of its own; when started from one, Ctrl+C
// and Ctrl+Break end it as closing the window does. Logging off and shutting
// down reach it as messages to the window, which Qt turns into the close.
void RouteEndSignals(std::function<void()> end)
{
    g_end = std::move(end);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
