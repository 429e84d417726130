#include "Buses.h"

#include <QCoreApplication>
#include <QPointer>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Lives on the UI thread as a child of the application object and hands the
// connection to those who wait for it. The connecting thread posts to it
// only while it lives; it says it is gone under the lock.
class TSystemBusDoor : public QObject {
public:
    using QObject::QObject;
    ~TSystemBusDoor() override;
    // The connection has been made, or has failed; without a thread for it,
    // the services go without the system bus.
    void Connected(bool tried = true);
    QDBusConnection Bus() const;

    enum class TState { Unasked, Connecting, Done } State = TState::Unasked;
    bool Tried = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void(const QDBusConnection&)>>> Waiting;
};

std::mutex g_doorLock;
TSystemBusDoor* g_door = nullptr;  // under g_doorLock for the connecting thread

TSystemBusDoor::~TSystemBusDoor()
{
    const std::lock_guard hold(g_doorLock);
    g_door = nullptr;
}

void TSystemBusDoor::Connected(bool tried)
{
    State = TState::Done;
    Tried = tried;
    const QDBusConnection bus = Bus();
    for (auto& [receiver, then] : std::exchange(Waiting, {})) {
        if (receiver)
            then(bus);
    }
}

QDBusConnection TSystemBusDoor::Bus() const
{
    // Once tried, the process's system bus is there at once, connected or not.
    return Tried ? QDBusConnection::systemBus() : QDBusConnection(QStringLiteral("vantrel-no-system-bus"));
}

}  // namespace

void WithSystemBus(QObject* receiver, std::function<void(const QDBusConnection& bus)> then)
{
    TSystemBusDoor* door;
    {
        const std::lock_guard hold(g_doorLock);
        if (!g_door)
            g_door = new TSystemBusDoor(QCoreApplication::instance());
        door = g_door;
    }
    switch (door->State) {
    case TSystemBusDoor::TState::Done:
        QMetaObject::invokeMethod(
            receiver, [then = std::move(then), bus = door->Bus()] { then(bus); }, Qt::QueuedConnection);
        return;
    case TSystemBusDoor::TState::Connecting: door->Waiting.emplace_back(receiver, std::move(then)); return;
    case TSystemBusDoor::TState::Unasked: break;
    }
    door->Waiting.emplace_back(receiver, std::move(then));
    door->State = TSystemBusDoor::TState::Connecting;
    try {
        std::thread([] {
            QDBusConnection::systemBus();  // connects, or fails to, once per process
            const std::lock_guard hold(g_doorLock);
            if (g_door)
                QMetaObject::invokeMethod(
                    g_door, [door = g_door] { door->Connected(); }, Qt::QueuedConnection);
        }).detach();
    } catch (...) {
        QMetaObject::invokeMethod(
            door, [door] { door->Connected(false); }, Qt::QueuedConnection);
    }
}

bool HaveSessionBus()
{
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
}
