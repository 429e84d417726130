#include "Removal.h"

#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sys/stat.h>

#include "UDisks.h"

namespace {

QString WhatItDoes()
{
    return TRemoval::tr(
        "After a Copy that ends \"Fertig\", unmounts the destination's stick or card and switches it "
        "off, so it can be pulled at once.");
}

QString WhyNot(const QString& why)
{
    return TRemoval::tr("Needs UDisks2, the system's disk service, which cannot be reached: %1").arg(why);
}

// Unmounting writes what the file system still holds, which on a slow
// stick takes a while; a service that has not answered by then is not
// waited for any more, and the status says so.
constexpr int kUnmountMs = 120000;
constexpr int kPowerOffMs = 30000;

// The folder at which the file system that holds path is mounted: the
// highest folder above it on the same device.
QString MountPointOf(const QString& path)
{
    QString folder = QFileInfo(path).canonicalFilePath();
    struct stat own {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &own) != 0)
        return {};
    while (folder != u'/') {
        const QString parent = QFileInfo(folder).path();
        struct stat above {};
        if (::stat(QFile::encodeName(parent).constData(), &above) != 0 || above.st_dev != own.st_dev)
            break;
        folder = parent;
    }
    return folder;
}

// What the service's refusal means to the user, in one line.
QString ReasonOf(const QDBusError& error)
{
    const QString name = error.name();
    if (name == QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy"))
        return TRemoval::tr("das Medium wird noch benutzt");
    if (name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")))
        return TRemoval::tr("nicht erlaubt");
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout)
        return TRemoval::tr("UDisks2 antwortet nicht");
    QString message = error.message().simplified();
    return message.isEmpty() ? name : message;
}

// The drive switched off once its file system is unmounted; a disk image's
// "switching off" is detaching its loop device, a card reader's ejecting the card.
void SwitchOff(const QPointer<TRemoval>& removal, const TUDisksVolume& volume)
{
    QString object = volume.Drive;
    QString interface = QStringLiteral("org.freedesktop.UDisks2.Drive");
    QString method;
    if (volume.Loop) {
        object = volume.Object;
        interface = QStringLiteral("org.freedesktop.UDisks2.Loop");
        method = QStringLiteral("Delete");
    } else if (volume.CanPowerOff) {
        method = QStringLiteral("PowerOff");
    } else if (volume.Ejectable) {
        method = QStringLiteral("Eject");
    } else {
        emit removal->Told(TRemoval::RemovedText());
        return;
    }
    TUDisks::Instance()->Call(object, interface, method, kPowerOffMs, [removal](const QDBusError& refused) {
        if (!removal)
            return;
        // Unmounted, everything is written: it may be pulled all the same.
        const QString notOff =
            refused.isValid() ? TRemoval::tr(" (nicht ausgeschaltet: %1)").arg(ReasonOf(refused)) : QString();
        emit removal->Told(TRemoval::RemovedText() + notOff);
    });
}

void Unmount(const QPointer<TRemoval>& removal, const TUDisksVolume& volume)
{
    TUDisks::Instance()->Call(volume.Object, QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                              QStringLiteral("Unmount"), kUnmountMs, [removal, volume](const QDBusError& refused) {
                                  if (!removal)
                                      return;
                                  if (refused.isValid())
                                      emit removal->Told(TRemoval::RefusedText(ReasonOf(refused)));
                                  else
                                      SwitchOff(removal, volume);
                              });
}

}  // namespace

TRemoval::TRemoval(QCheckBox* box, QObject* parent) : QObject(parent), m_box(box)
{
    TUDisks* disks = TUDisks::Instance();
    connect(disks, &TUDisks::Read, this, &TRemoval::ShowAvailability);
    ShowAvailability();
}

void TRemoval::ShowAvailability()
{
    const TUDisks* disks = TUDisks::Instance();
    // Until the service has answered the box waits, greyed out.
    m_box->setEnabled(disks->Reachable());
    if (!disks->Answered())
        m_box->setToolTip(WhyNot(tr("asking it \u2026")));
    else
        m_box->setToolTip(disks->Reachable() ? WhatItDoes() : WhyNot(disks->Why()));
}

void TRemoval::Remove(const QString& destination)
{
    const QString mountPoint = MountPointOf(destination);
    emit Told(RemovingText());
    // The service's answers come after the window may have gone.
    const QPointer<TRemoval> removal(this);
    // The volumes as they are now, not as at the last change the service told of.
    TUDisks::Instance()->Refresh([removal, mountPoint, destination] {
        const TUDisks* disks = TUDisks::Instance();
        const TUDisksVolume* volume = mountPoint.isEmpty() ? nullptr : disks->VolumeAt(mountPoint);
        if (!removal)
            return;
        if (!disks->Reachable())
            emit removal->Told(RefusedText(tr("UDisks2 ist nicht erreichbar: %1").arg(disks->Why())));
        else if (!volume || !volume->Removable)
            emit removal->Told(RefusedText(
                tr("%1 liegt auf keinem Medium, das sich entfernen lässt").arg(QDir::toNativeSeparators(destination))));
        else
            Unmount(removal, *volume);
    });
}
