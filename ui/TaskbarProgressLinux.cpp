#include "TaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include "Buses.h"

namespace {

// The launcher-entry protocol: a signal naming the desktop entry, read by
// docks and task managers that support it; nobody answers it.
void SendLauncherEntry(double progress, bool visible)
{
    QDBusMessage message =
        QDBusMessage::createSignal(QStringLiteral("/io/github/vantrel/Vantrel"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    message << QStringLiteral("application://vantrel.desktop")
            << QVariantMap{{QStringLiteral("progress"), progress}, {QStringLiteral("progress-visible"), visible}};
    QDBusConnection::sessionBus().send(message);
}

}  // namespace

TTaskbarProgress::~TTaskbarProgress() = default;

void TTaskbarProgress::Show(int percent)
{
    // A desktop without a session bus has no launcher to show progress on.
    if (!m_shown && !m_unavailable)
        m_unavailable = !HaveSessionBus();
    if (m_unavailable)
        return;
    m_shown = true;
    SendLauncherEntry(percent / 100.0, true);
}

void TTaskbarProgress::Clear()
{
    if (!m_shown)
        return;
    m_shown = false;
    SendLauncherEntry(0.0, false);
}
