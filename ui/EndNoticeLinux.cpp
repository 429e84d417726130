#include "EndNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "Buses.h"

// Sent without waiting for the answer; a desktop without a notification
// service has the task bar's alert alone.
void TEndNotice::ShowDesktopNotice(const QString& summary, const QString& body)
{
    if (!HaveSessionBus())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app name, no notice to replace, the program's icon, summary, body, no
    // actions, the desktop entry (so the desktop files it under Vantrel), the
    // server's own time-out.
    notify << QStringLiteral("Vantrel") << uint(0) << QStringLiteral("vantrel") << summary << body << QStringList()
           << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("vantrel")}} << int(-1);
    QDBusConnection::sessionBus().send(notify);
}
