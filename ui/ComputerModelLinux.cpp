#include "ComputerModel.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "system/MountTable.h"
#include "UDisks.h"

namespace {

// A share that stopped answering holds every look at its mount point for as
// long as it stays away, and the window would wait with it: at the start,
// and whenever the drives change. Each point is looked at on a thread of its
// own; one that has not answered within this wait is left out this time.
constexpr auto kMountPointWait = std::chrono::milliseconds(1000);

// The points that are folders, of those that answered in time.
QStringList FolderMountPoints(const QStringList& points)
{
    struct TAnswers {
        std::mutex Mutex;
        std::condition_variable Came;
        std::vector<signed char> IsFolder;  // -1 until the point has answered
        qsizetype Pending = 0;
    };
    const auto answers = std::make_shared<TAnswers>();
    answers->IsFolder.assign(std::size_t(points.size()), -1);
    answers->Pending = points.size();
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Left to itself: a look that hangs ends when the share answers, or with the process.
        std::thread([answers, point = points[i], i] {
            const bool folder = QFileInfo(point).isDir();
            std::lock_guard lock(answers->Mutex);
            answers->IsFolder[std::size_t(i)] = folder ? 1 : 0;
            --answers->Pending;
            answers->Came.notify_all();
        }).detach();
    }
    std::unique_lock lock(answers->Mutex);
    answers->Came.wait_for(lock, kMountPointWait, [&] { return answers->Pending == 0; });
    QStringList folders;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (answers->IsFolder[std::size_t(i)] == 1)
            folders.append(points[i]);
    }
    return folders;
}

}  // namespace

QList<TComputerPlace> ComputerPlaces()
{
    QList<TComputerPlace> places;
    const QString home = QDir::cleanPath(QDir::homePath());
    if (QFileInfo(home).isDir() && home != QStringLiteral("/"))
        places.append({home, QDir(home).dirName(), true});
    places.append({QStringLiteral("/"), QStringLiteral("/"), false});

    QStringList points = RealMountPoints(ReadMountTable());
    points.removeAll(home);
    points.removeAll(QStringLiteral("/"));
    QStringList others = FolderMountPoints(points);
    QCollator natural;
    natural.setNumericMode(true);
    natural.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(others.begin(), others.end(),
              [&natural](const QString& a, const QString& b) { return natural.compare(a, b) < 0; });
    for (const QString& point : others)
        places.append({point, QFileInfo(point).fileName(), false});
    NameRemovableVolumes(places);
    return places;
}

void ReadPlaceLabelsLater(TComputerModel& model)
{
    // The mount points are named by their folders, known at once; the disk
    // service's labels of the removable ones come when it answers.
    FollowRemovableVolumes(model);
}
