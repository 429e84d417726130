/*
 * Asks UDisks2 over the system bus for its objects, keeps the ones with a file system as a list of
 * volumes, and names places in the computer model from that list. Refresh starts a question and
 * Ask sends it; the answer replaces the list, emits Read and runs the callbacks waiting for it.
 * One question is on its way at a time, and requests made meanwhile share the one after it. The
 * service's signals lead back to Refresh through a short timer. FollowRemovableVolumes hangs on
 * Read, so a model is renamed after each answer.
 */
#include "UDisks.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QVariantMap>

#include <cmath>
#include <utility>

#include "Buses.h"
#include "Languages.h"
#include "ShellTexts.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kLoop = QStringLiteral("org.freedesktop.UDisks2.Loop");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

// The service answers at once; one that does not within this time is taken
// as not there (the box then says so), and the drives keep their mount names.
constexpr int kAnswerMs = 5000;
// The service sends a burst of signals for one change (a stick plugged in:
// its drive, its partitions, their file systems); they are read once.
constexpr int kSettleMs = 100;

using TInterfaces = QMap<QString, QVariantMap>;
using TObjects = QMap<QDBusObjectPath, TInterfaces>;

// The service's byte strings end in a NUL.
QString PathText(const QByteArray& bytes)
{
    // With the NUL left in, the text would not compare equal to the same path from elsewhere, and
    // VolumeAt would miss it.
    return QFile::decodeName(bytes.endsWith('\0') ? bytes.chopped(1) : bytes);
}

QList<TUDisksVolume> VolumesOf(const TObjects& objects)
{
    QList<TUDisksVolume> volumes;
    for (auto object = objects.begin(); object != objects.end(); ++object) {
        const TInterfaces& interfaces = object.value();
        // Drives, and partitions without a mountable file system, lack one of the two interfaces.
        if (!interfaces.contains(kBlock) || !interfaces.contains(kFilesystem))
            continue;
        const QVariantMap& block = interfaces[kBlock];
        if (block.value(QStringLiteral("HintIgnore")).toBool())
            continue;
        TUDisksVolume volume;
        volume.Object = object.key().path();
        volume.Device = PathText(block.value(QStringLiteral("PreferredDevice")).toByteArray());
        volume.Label = block.value(QStringLiteral("IdLabel")).toString();
        volume.Type = block.value(QStringLiteral("IdType")).toString();
        volume.Size = block.value(QStringLiteral("Size")).toLongLong();
        // An array of byte strings arrives inside the variant still packed, so it needs
        // qdbus_cast. An unmounted volume gives an empty list: it stays among the volumes, but
        // VolumeAt cannot find it.
        const auto points = qdbus_cast<QList<QByteArray>>(interfaces[kFilesystem].value(QStringLiteral("MountPoints")));
        for (const QByteArray& point : points)
            volume.MountPoints.append(PathText(point));
        volume.Loop = interfaces.contains(kLoop);
        const QString drive = qdbus_cast<QDBusObjectPath>(block.value(QStringLiteral("Drive"))).path();
        // The service writes "/" for a block device without a drive. Drive then stays empty and
        // the drive's flags stay false.
        if (const auto found = objects.find(QDBusObjectPath(drive)); drive != u'/' && found != objects.end()) {
            const QVariantMap properties = found->value(kDrive);
            volume.Drive = drive;
            volume.CanPowerOff = properties.value(QStringLiteral("CanPowerOff")).toBool();
            volume.Ejectable = properties.value(QStringLiteral("Ejectable")).toBool();
            volume.Removable = properties.value(QStringLiteral("Removable")).toBool()
                || properties.value(QStringLiteral("MediaRemovable")).toBool() || volume.Ejectable;
        }
        // A loop device has no drive to say that it is removable, so it is marked here.
        volume.Removable = volume.Removable || volume.Loop;
        volumes.append(volume);
    }
    return volumes;
}

QDBusMessage ServiceCall(const QString& object, const QString& interface, const QString& method)
{
    return QDBusMessage::createMethodCall(kService, object, interface, method);
}

}  // namespace

TUDisks* TUDisks::Instance()
{
    // The application object deletes the instance; the QPointer then turns null instead of
    // dangling.
    static QPointer<TUDisks> instance;
    if (!instance)
        instance = new TUDisks(QCoreApplication::instance());
    return instance;
}

TUDisks::TUDisks(QObject* parent) : QObject(parent)
{
    // Must come before the first Refresh: the nested maps of the reply can be unpacked only once
    // their types are registered.
    qDBusRegisterMetaType<TInterfaces>();
    qDBusRegisterMetaType<TObjects>();
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { Refresh(); });
    Refresh();
}

const TUDisksVolume* TUDisks::VolumeAt(const QString& mountPoint) const
{
    // Paths are compared as exact text. The pointer returned points into m_volumes and holds only
    // until the next answer replaces the list, so don't keep it.
    for (const TUDisksVolume& volume : m_volumes) {
        if (volume.MountPoints.contains(mountPoint))
            return &volume;
    }
    return nullptr;
}

void TUDisks::Refresh(std::function<void()> then)
{
    if (then)
        m_thens.push_back(std::move(then));
    // The callback stays in m_thens. Three calls during one question lead to a single further
    // question, after which all three callbacks run.
    if (m_asking) {
        m_askAgain = true;  // the answer on its way may be older than what is asked for
        return;
    }
    m_asking = true;
    m_answering = std::exchange(m_thens, {});
    WithSystemBus(this, [this](const QDBusConnection& bus) { Ask(bus); });
}

void TUDisks::Ask(const QDBusConnection& bus)
{
    // Used for failure as well: the volumes are then emptied, and Read and the callbacks still
    // come, so a callback has to look at Reachable.
    auto answered = [this](bool reachable, const QString& why, QList<TUDisksVolume> volumes) {
        m_answered = true;
        m_reachable = reachable;
        m_why = why;
        m_volumes = std::move(volumes);
        m_asking = false;
        emit Read();
        // The list is taken out before the loop, so a callback that calls Refresh can fill
        // m_answering again without changing the list being walked.
        for (auto& then : std::exchange(m_answering, {}))
            then();
        if (std::exchange(m_askAgain, false))
            Refresh();
    };
    if (!bus.isConnected()) {
        const QString why = bus.lastError().message();
        answered(false, why.isEmpty() ? TShellTexts::tr("no system bus") : why, {});
        return;
    }
    // Subscribed before the volumes are asked for, so a change that falls between the two still
    // causes a new reading.
    if (!m_listening) {
        // Every change of a volume (a mount, a label, a stick plugged in or
        // pulled) comes as one of these.
        m_listening = true;
        // A copy, because connect is not const; it stands for the same connection. The empty path
        // below matches signals from any object, since each volume reports changes from its own.
        QDBusConnection listener = bus;
        for (const auto& [interface, name] :
             {std::pair{kObjectManager, QStringLiteral("InterfacesAdded")},
              std::pair{kObjectManager, QStringLiteral("InterfacesRemoved")},
              std::pair{QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged")}})
            listener.connect(kService, QString(), interface, name, this, SLOT(ServiceChanged()));
    }
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(ServiceCall(kRoot, kObjectManager, QStringLiteral("GetManagedObjects")), kAnswerMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answered] {
        watcher->deleteLater();
        const QDBusPendingReply<TObjects> reply = *watcher;
        if (reply.isError())
            answered(false, reply.error().message(), {});
        else
            answered(true, {}, VolumesOf(reply.value()));
    });
}

void TUDisks::ServiceChanged()
{
    // Starting a running timer begins its wait anew: signals at 0, 60 and 120 ms give one Refresh
    // at 220 ms.
    m_settle.start();
}

void TUDisks::Call(const QString& object, const QString& interface, const QString& method, int timeoutMs,
                   std::function<void(const QDBusError& error)> then)
{
    // The arguments are captured by value because the bus may be handed over after this method has
    // returned. then must not be empty; it also runs on a timeout, with that error.
    WithSystemBus(this,
                  [this, object, interface, method, timeoutMs, then = std::move(then)](const QDBusConnection& bus) {
                      QDBusMessage call = ServiceCall(object, interface, method);
                      call << QVariantMap();  // options: none; the service may ask the user for leave (polkit)
                      auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), this);
                      connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, then] {
                          watcher->deleteLater();
                          then(watcher->isError() ? watcher->error() : QDBusError());
                      });
                  });
}

QString VolumeDisplayName(const QString& label, qint64 size)
{
    const QString units[] = {TShellTexts::tr("bytes"), QStringLiteral("KB"), QStringLiteral("MB"),
                             QStringLiteral("GB"),     QStringLiteral("TB"), QStringLiteral("PB")};
    double value = double(size);
    std::size_t unit = 0;
    // 40,000,000 bytes become 39,062.5 KB, then 38.1 MB. The second condition stops at the last
    // unit, however large the value.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    // Three digits at most, as Explorer shows a drive's size: "38.1 MB", "119 GB";
    // with the decimal point of the language shown ("38,1 MB"), the source texts' otherwise.
    int decimals = unit > 0 && value < 100 ? 1 : 0;
    // Drops a decimal that would be zero: 16.02 gives 160 on both sides and shows as "16", while
    // 14.4 gives 144 against 140 and keeps its digit.
    if (decimals == 1 && std::round(value * 10) == std::round(value) * 10)
        decimals = 0;
    const QLocale locale = UiLanguage().isEmpty() ? QLocale::c() : QLocale();
    const QString sized = locale.toString(value, 'f', decimals) + u' ' + units[unit];
    const QString name = label.trimmed();
    return name.isEmpty() ? TShellTexts::tr("%1 Volume").arg(sized) : name + QStringLiteral(" (") + sized + u')';
}

void NameRemovableVolumes(QList<TComputerPlace>& places)
{
    const TUDisks* disks = TUDisks::Instance();
    for (TComputerPlace& place : places) {
        if (place.IsHome || place.Path == u'/')
            continue;  // named as the user knows them, whatever they lie on
        // Null also before the service's first answer, so until then a place such as
        // "/media/MUSIK" is called "MUSIK" and has the plain drive icon. The same branch takes the
        // removable look away again once the volume is gone.
        const TUDisksVolume* volume = disks->VolumeAt(place.Path);
        if (volume && volume->Removable) {
            place.Name = VolumeDisplayName(volume->Label, volume->Size);
            place.Icon = TShellIconKind::RemovableDrive;
        } else {
            place.Name = QFileInfo(place.Path).fileName();
            place.Icon = TShellIconKind::Drive;
        }
    }
}

void FollowRemovableVolumes(TComputerModel& model)
{
    // Asked again whenever the places change; followed once per model.
    const QString name = QStringLiteral("FollowsRemovableVolumes");
    // The named child object is the mark that this model is followed already.
    if (model.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    // As a child of the model the follower dies with it, which ends the connection, so the
    // captured reference cannot outlive the model. Connecting applies nothing by itself: names
    // change at the next Read.
    auto* follower = new QObject(&model);
    follower->setObjectName(name);
    QObject::connect(TUDisks::Instance(), &TUDisks::Read, follower, [&model] {
        QList<TComputerPlace> places = model.Places();
        NameRemovableVolumes(places);
        for (const TComputerPlace& place : places)
            model.SetPlaceLook(place.Path, place.Name, place.Icon);
    });
}
