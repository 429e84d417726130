#include "SleepInhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include "Buses.h"

namespace {

constexpr int kAnswerMs = 5000;
// The portal's flag for "suspending the session".
constexpr uint kPortalSuspend = 4;

}  // namespace

// What is held: the login manager's descriptor (the inhibitor lasts until
// it is closed), or the portal's request, which lasts until it is closed.
// Each Take counts a turn, so an answer that comes after its turn ended is
// let go at once.
struct TSleepInhibit::THold {
    unsigned turn = 0;
    bool wanted = false;
    QDBusUnixFileDescriptor login;
    QString portalRequest;
};

TSleepInhibit::TSleepInhibit(QObject* parent) : QObject(parent), m_hold(std::make_unique<THold>())
{}

TSleepInhibit::~TSleepInhibit()
{
    Release();
}

bool TSleepInhibit::Held() const
{
    return m_hold->login.isValid() || !m_hold->portalRequest.isEmpty();
}

namespace {

void ClosePortalRequest(const QString& request)
{
    QDBusConnection::sessionBus().send(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"), request,
                                       QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close")));
}

}  // namespace

void TSleepInhibit::Take(const QString& why)
{
    Release();
    const unsigned turn = ++m_hold->turn;
    m_hold->wanted = true;
    auto current = [this, turn] { return m_hold->wanted && m_hold->turn == turn; };

    // The portal, where the login manager cannot be asked.
    auto askPortal = [this, why, current] {
        if (!HaveSessionBus())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
        call << QString() << kPortalSuspend << QVariantMap{{QStringLiteral("reason"), why}};
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kAnswerMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, current] {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError())
                return;
            if (current())
                m_hold->portalRequest = reply.value().path();
            else
                ClosePortalRequest(reply.value().path());
        });
    };

    WithSystemBus(this, [this, why, current, askPortal](const QDBusConnection& bus) {
        if (!current())
            return;
        if (!bus.isConnected() || !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
            askPortal();
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep") << QStringLiteral("Vantrel") << why << QStringLiteral("block");
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, current, askPortal] {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
            if (!current())
                return;  // the reply's descriptor closes with it
            if (reply.isError())
                askPortal();
            else
                m_hold->login = reply.value();
        });
    });
}

void TSleepInhibit::Release()
{
    m_hold->wanted = false;
    m_hold->login = QDBusUnixFileDescriptor();  // closes our copy: the inhibitor ends
    if (!m_hold->portalRequest.isEmpty())
        ClosePortalRequest(std::exchange(m_hold->portalRequest, QString()));
}
