#pragma once
// D-Bus services of a test's own (Linux): a bus daemon on a socket in a
// folder of its own, and the disk service (udev and UDisks2) on such a bus.
// Each ends what it started, by its process, when it goes; nothing is left
// running after a test, also when it fails.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TPrivateBus {
public:
    // A bus that lets every client own every name and call everything, as a
    // session bus does; null with why set when it cannot start.
    static std::unique_ptr<TPrivateBus> Start(QString& why);
    ~TPrivateBus();
    TPrivateBus(const TPrivateBus&) = delete;
    TPrivateBus& operator=(const TPrivateBus&) = delete;

    const QString& Address() const { return m_address; }
    // Whether a client owns name on the bus now.
    bool Owned(const QString& name) const;

private:
    TPrivateBus() = default;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// UDisks2 (udisksd) on bus, with udev: systemd-udevd is started for it when
// none runs yet (and ended after it), and every block device is announced to
// it anew, as at boot. Needs root; null with why set where something is
// missing, so the test skips with that reason.
class TDiskService {
public:
    static std::unique_ptr<TDiskService> Start(const TPrivateBus& bus, QString& why);
    ~TDiskService();
    TDiskService(const TDiskService&) = delete;
    TDiskService& operator=(const TDiskService&) = delete;

private:
    TDiskService() = default;
    QProcess m_udev;  // not started when a udev daemon ran already
    QProcess m_udisks;
};
