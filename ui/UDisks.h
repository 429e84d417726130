#pragma once
// UDisks2, the system's disk service (Linux), as the window uses it: the
// volumes it knows (label, size, where each is mounted, whether its drive can
// be pulled) and its methods, all asked without waiting for the answer. The
// mount table stays the source of the places under the computer node; the
// disk service only names and marks the removable ones among them.

#include <QDBusConnection>
#include <QDBusError>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

#include "ComputerModel.h"

// A block device that holds a file system.
struct TUDisksVolume {
    QString Object;  // its object path
    QString Device;  // "/dev/sdb1"
    QStringList MountPoints;
    QString Label;
    QString Type;  // "exfat", "vfat", ...
    qint64 Size = 0;
    bool Loop = false;         // a disk image on a loop device: deleting the loop device detaches it
    QString Drive;             // the drive's object path; empty for none (a loop device)
    bool Removable = false;    // its medium or drive can be pulled, or it is a disk image
    bool CanPowerOff = false;  // the drive can be switched off (a USB stick)
    bool Ejectable = false;    // the drive takes an eject (a card reader, an optical drive)
};

class TUDisks : public QObject {
    Q_OBJECT
public:
    // The process's one, made on first use on the UI thread, owned by the
    // application object. It starts asking at once and follows the
    // service's changes by itself.
    static TUDisks* Instance();

    bool Answered() const { return m_answered; }    // the service has answered, or could not be asked
    bool Reachable() const { return m_reachable; }  // it answered
    const QString& Why() const { return m_why; }    // why it cannot be reached
    const QList<TUDisksVolume>& Volumes() const { return m_volumes; }
    // The volume mounted at mountPoint; null where the service knows none.
    const TUDisksVolume* VolumeAt(const QString& mountPoint) const;

    // Asks for the volumes anew; then runs once the answer is in.
    void Refresh(std::function<void()> then = {});

    // Calls method of interface on the service's object with no options; then
    // gets the error, which is not valid when the call succeeded.
    void Call(const QString& object, const QString& interface, const QString& method, int timeoutMs,
              std::function<void(const QDBusError& error)> then);

signals:
    // The volumes or the service's reachability may have changed.
    void Read();

private slots:
    void ServiceChanged();  // any of the service's signals: read again shortly

private:
    explicit TUDisks(QObject* parent);
    void Ask(const QDBusConnection& bus);

    bool m_answered = false;
    bool m_reachable = false;
    QString m_why;
    QList<TUDisksVolume> m_volumes;
    bool m_listening = false;
    bool m_asking = false;                       // a question is on its way
    bool m_askAgain = false;                     // asked again meanwhile
    std::vector<std::function<void()>> m_thens;  // for the question after the one on its way
    std::vector<std::function<void()>> m_answering;
    QTimer m_settle;
};

// "MUSIK (14.4 GB)", or "14.4 GB Volume" without a label; sizes in units of
// 1024, as the medium list counts.
QString VolumeDisplayName(const QString& label, qint64 size);

// Gives each place that is the mount point of a removable volume the
// volume's name and the removable-drive icon, from what the disk service
// said last.
void NameRemovableVolumes(QList<TComputerPlace>& places);

// Keeps model's places named so whenever the disk service's answer changes;
// once per model, however often it is called.
void FollowRemovableVolumes(TComputerModel& model);
