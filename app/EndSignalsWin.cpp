#include "EndSignals.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include <windows.h>

namespace {

// Longer than a stop takes once the copy in progress can go on (about 2 s),
// and no longer than Windows waits before it offers to end the program anyway.
constexpr int kEndSessionWaitMs = 5000;

std::function<void()> g_end;

// Runs on a thread the system starts for the event; the UI thread does the rest.
BOOL WINAPI OnConsoleEvent(DWORD)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), g_end, Qt::QueuedConnection);
    return TRUE;
}

bool AnyWindowShown()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) { return window->isVisible(); });
}

// Logging off and shutting down. WM_QUERYENDSESSION only asks whether the
// session may end, and the logoff may still be cancelled: a run goes on.
// Qt returns from WM_ENDSESSION at once, and Windows ends the process as
// soon as that returns, mid-copy. So WM_ENDSESSION ends the program here as
// Ctrl+C does and returns only once its last window has closed (after the
// run has stopped), or after the wait above.
class TEndSessionFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr* result) override
    {
        const MSG* msg = static_cast<const MSG*>(message);
        // wParam FALSE: the session goes on, and Qt's session manager hears it.
        if (msg->message != WM_ENDSESSION || !msg->wParam)
            return false;
        *result = 0;
        // The message comes once per top-level window, Qt's hidden ones too,
        // and the others arrive while the first one waits.
        if (m_ending)
            return true;
        m_ending = true;
        QEventLoop wait;
        QObject::connect(qGuiApp, &QGuiApplication::lastWindowClosed, &wait, &QEventLoop::quit);
        QTimer::singleShot(kEndSessionWaitMs, &wait, &QEventLoop::quit);
        g_end();
        // Without a run the window has closed already.
        if (AnyWindowShown())
            wait.exec();
        return true;
    }

private:
    bool m_ending = false;
};

}  // namespace

// A window program has no console of its own; when started from one, Ctrl+C
// and Ctrl+Break end it as closing the window does. The end of the session
// reaches it as messages to its windows.
void RouteEndSignals(std::function<void()> end)
{
    g_end = std::move(end);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    static TEndSessionFilter endSession;
    QCoreApplication::instance()->installNativeEventFilter(&endSession);
}
