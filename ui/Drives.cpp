#include "Drives.h"

#include <algorithm>

QString DriveDisplayName(const TDriveInfo& drive)
{
    QString name = drive.Label.trimmed();
    if (name.isEmpty()) {
        switch (drive.Kind) {
        case TDriveInfo::Removable: name = QStringLiteral("Removable Disk"); break;
        case TDriveInfo::Fixed: name = QStringLiteral("Local Disk"); break;
        case TDriveInfo::Network: name = QStringLiteral("Network Drive"); break;
        case TDriveInfo::Optical: name = QStringLiteral("CD Drive"); break;
        case TDriveInfo::RamDisk: name = QStringLiteral("RAM Disk"); break;
        case TDriveInfo::Other: name = QStringLiteral("Drive"); break;
        }
    }
    return name + QStringLiteral(" (") + drive.Letter.toUpper() + QStringLiteral(":)");
}

QList<TComputerPlace> DrivePlacesOf(const QList<TDriveInfo>& drives)
{
    QList<TDriveInfo> sorted = drives;
    std::sort(sorted.begin(), sorted.end(), [](const TDriveInfo& a, const TDriveInfo& b) {
        return a.Letter.toUpper() < b.Letter.toUpper();
    });
    QList<TComputerPlace> places;
    for (const TDriveInfo& drive : sorted)
        places.append({drive.Letter.toUpper() + QStringLiteral(":/"), DriveDisplayName(drive), false});
    return places;
}
