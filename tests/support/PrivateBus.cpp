/*
 * Runs a private D-Bus daemon and, on it, udisksd with a udev daemon, as child processes of a
 * test. TPrivateBus::Start() writes a configuration into its temporary folder, starts the daemon
 * and waits for its socket; TDiskService::Start() then hands the bus's address to udisksd and
 * polls the bus until the service's name is owned. When a step fails, both return null with a
 * reason, and the destructor of the half-built object ends what had started. udisksd stays a
 * client of the bus, so the bus has to outlive the service.
 */
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

// The policy of a session bus: the tests' stand-ins own the names the
// system's services would.
const char* const kConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// Asks with terminate() first, so the process can clean up, and kills it only after 5 seconds
// without an exit.
void End(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// A program that cannot start, crashes, runs longer than 30 seconds or exits with another code
// than 0 gives false.
bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The first executable candidate wins, so the list's order is a preference; an empty string means
// that none is there.
QString Found(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

}  // namespace

std::unique_ptr<TPrivateBus> TPrivateBus::Start(QString& why)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        why = QStringLiteral("dbus-daemon is missing");
        return nullptr;
    }
    std::unique_ptr<TPrivateBus> bus(new TPrivateBus);
    const QString socket = bus->m_dir.filePath(QStringLiteral("bus"));
    QFile config(bus->m_dir.filePath(QStringLiteral("bus.conf")));
    if (!bus->m_dir.isValid() || !config.open(QIODevice::WriteOnly)
        || config.write(QString::fromLatin1(kConfig).arg(socket).toUtf8()) < 0) {
        why = QStringLiteral("cannot write the bus's configuration");
        return nullptr;
    }
    // Closing flushes the configuration to disk before the daemon reads it.
    config.close();
    // It says only that it may not raise its limit of open files.
    bus->m_daemon.setStandardOutputFile(QProcess::nullDevice());
    bus->m_daemon.setStandardErrorFile(QProcess::nullDevice());
    bus->m_daemon.start(daemon,
                        {QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                         QStringLiteral("--config-file=") + config.fileName()});
    // A started process does not listen yet: the socket's file appears once the daemon has bound
    // its address.
    if (!bus->m_daemon.waitForStarted(5000) || !QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 5000)) {
        why = QStringLiteral("dbus-daemon did not start");
        return nullptr;
    }
    bus->m_address = QStringLiteral("unix:path=") + socket;
    return bus;
}

TPrivateBus::~TPrivateBus()
{
    End(m_daemon);
}

bool TPrivateBus::Owned(const QString& name) const
{
    QDBusConnection probe = QDBusConnection::connectToBus(m_address, QStringLiteral("vantrel-test-probe"));
    // interface() is null without a connection, so isConnected() has to be asked first.
    const bool owned = probe.isConnected() && probe.interface()->isServiceRegistered(name).value();
    QDBusConnection::disconnectFromBus(QStringLiteral("vantrel-test-probe"));
    return owned;
}

std::unique_ptr<TDiskService> TDiskService::Start(const TPrivateBus& bus, QString& why)
{
    if (::geteuid() != 0) {
        why = QStringLiteral("the disk service needs root");
        return nullptr;
    }
    const QString udisks =
        Found({QStringLiteral("/usr/libexec/udisks2/udisksd"), QStringLiteral("/usr/lib/udisks2/udisksd")});
    const QString udevd =
        Found({QStringLiteral("/lib/systemd/systemd-udevd"), QStringLiteral("/usr/lib/systemd/systemd-udevd")});
    const QString udevadm = QStandardPaths::findExecutable(QStringLiteral("udevadm"));
    if (udisks.isEmpty() || udevadm.isEmpty()) {
        why = QStringLiteral("udisks2 or udev is missing");
        return nullptr;
    }
    std::unique_ptr<TDiskService> service(new TDiskService);
    // One udev daemon serves the whole machine; a running one is used as it is.
    const QStringList ping = {QStringLiteral("control"), QStringLiteral("--ping"), QStringLiteral("--timeout=1")};
    // The ping succeeds only when a udev daemon answers, so the path of systemd-udevd matters just
    // when it fails.
    if (!Run(udevadm, ping)) {
        if (udevd.isEmpty()) {
            why = QStringLiteral("systemd-udevd is missing");
            return nullptr;
        }
        // It complains of the container's devices it may not touch.
        service->m_udev.setStandardOutputFile(QProcess::nullDevice());
        service->m_udev.setStandardErrorFile(QProcess::nullDevice());
        service->m_udev.start(udevd, {});
        if (!service->m_udev.waitForStarted(5000) || !QTest::qWaitFor([&] { return Run(udevadm, ping); }, 5000)) {
            why = QStringLiteral("systemd-udevd did not start");
            return nullptr;
        }
    }
    // What udev learns of the devices (their file systems, labels) is what
    // UDisks2 reads.
    Run(udevadm,
        {QStringLiteral("trigger"), QStringLiteral("--subsystem-match=block"), QStringLiteral("--action=add")});
    // Waits for the events the trigger has queued, so that udisksd starts after udev has handled
    // them.
    Run(udevadm, {QStringLiteral("settle"), QStringLiteral("--timeout=10")});

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // udisksd looks for the system bus; this variable leads it to the private one, for the child
    // alone.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.Address());
    service->m_udisks.setProcessEnvironment(environment);
    service->m_udisks.setStandardOutputFile(QProcess::nullDevice());
    service->m_udisks.setStandardErrorFile(QProcess::nullDevice());  // warns of modules and of login1 it lacks here
    service->m_udisks.start(udisks, {});
    // The name on the bus, not the running process, shows that the service can be called.
    if (!service->m_udisks.waitForStarted(5000)
        || !QTest::qWaitFor([&] { return bus.Owned(QStringLiteral("org.freedesktop.UDisks2")); }, 10000)) {
        why = QStringLiteral("udisksd did not start on the test's bus");
        return nullptr;
    }
    return service;
}

TDiskService::~TDiskService()
{
    // udisksd goes first, as it relies on udev; End() does nothing for m_udev when no daemon was
    // started here.
    End(m_udisks);
    End(m_udev);
}
