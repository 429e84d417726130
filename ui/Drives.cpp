/*
 * Turns drive records into the computer node's places: DrivePlacesOf sorts a copy by letter and
 * takes each name and icon from the two functions above it. It works only on the records passed
 * in, so no drive is waited for.
 */
#include "Drives.h"

#include "ShellTexts.h"

#include <algorithm>

QString DriveDisplayName(const TDriveInfo& drive)
{
    // A label of nothing but blanks counts as none, so the kind's word stands in.
    QString name = drive.Label.trimmed();
    if (name.isEmpty()) {
        switch (drive.Kind) {
        case TDriveInfo::Removable: name = TShellTexts::tr("Removable Disk"); break;
        case TDriveInfo::Fixed: name = TShellTexts::tr("Local Disk"); break;
        case TDriveInfo::Network: name = TShellTexts::tr("Network Drive"); break;
        case TDriveInfo::Optical: name = TShellTexts::tr("CD Drive"); break;
        case TDriveInfo::RamDisk: name = TShellTexts::tr("RAM Disk"); break;
        case TDriveInfo::Other: name = TShellTexts::tr("Drive"); break;
        }
    }
    // Letter 'c' with label " Data " gives "Data (C:)".
    return name + QStringLiteral(" (") + drive.Letter.toUpper() + QStringLiteral(":)");
}

TShellIconKind DriveIcon(TDriveInfo::TKind kind)
{
    switch (kind) {
    case TDriveInfo::Removable: return TShellIconKind::RemovableDrive;
    case TDriveInfo::Network: return TShellIconKind::NetworkDrive;
    case TDriveInfo::Optical: return TShellIconKind::OpticalDrive;
    // Kinds without an icon of their own fall through to the plain drive.
    case TDriveInfo::Fixed:
    case TDriveInfo::RamDisk:
    case TDriveInfo::Other: break;
    }
    return TShellIconKind::Drive;
}

QList<TComputerPlace> DrivePlacesOf(const QList<TDriveInfo>& drives)
{
    QList<TDriveInfo> sorted = drives;
    // Compared in upper case, as the paths are written: 'd' sorts after 'C'.
    std::sort(sorted.begin(), sorted.end(),
              [](const TDriveInfo& a, const TDriveInfo& b) { return a.Letter.toUpper() < b.Letter.toUpper(); });
    QList<TComputerPlace> places;
    for (const TDriveInfo& drive : sorted)
        places.append(
            {drive.Letter.toUpper() + QStringLiteral(":/"), DriveDisplayName(drive), false, DriveIcon(drive.Kind)});
    return places;
}
