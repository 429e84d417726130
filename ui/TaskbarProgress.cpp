#include "TaskbarProgress.h"

#ifdef VANTREL_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

#include <QString>

namespace {

#ifdef VANTREL_HAVE_DBUS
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
#endif

}  // namespace

TTaskbarProgress::~TTaskbarProgress() = default;

void TTaskbarProgress::Show(int percent)
{
#ifdef VANTREL_HAVE_DBUS
    if (!m_shown && !m_unavailable) {
        // Without a session bus of its own libdbus would try to start one;
        // a desktop without a bus has no launcher to show progress on either.
        m_unavailable =
            !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected();
    }
    if (m_unavailable)
        return;
    m_shown = true;
    SendLauncherEntry(percent / 100.0, true);
#else
    (void)percent;
    m_unavailable = true;
#endif
}

void TTaskbarProgress::Clear()
{
    if (!m_shown)
        return;
    m_shown = false;
#ifdef VANTREL_HAVE_DBUS
    SendLauncherEntry(0.0, false);
#endif
}
