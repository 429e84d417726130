#pragma once
// The two D-Bus buses the window's services talk on (Linux). The system bus
// (the disk service, the login manager) is connected once per process, on a
// thread of its own: connecting waits for the bus daemon's greeting, and a
// daemon that hangs would hold the window. The session bus (notifications,
// the desktop portal, the launcher entry) is used only where the desktop
// gives one: without DBUS_SESSION_BUS_ADDRESS libdbus would try to start one.

#include <QDBusConnection>

#include <functional>

class QObject;

// Runs then on receiver's thread, from its event loop, with the system bus:
// connected, or not (isConnected(), lastError() say why). Dropped when
// receiver goes first.
void WithSystemBus(QObject* receiver, std::function<void(const QDBusConnection& bus)> then);

// Whether the desktop has a session bus and it is connected.
bool HaveSessionBus();
