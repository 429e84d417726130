#pragma once
// The drives of a Windows machine as the computer node lists them: each
// drive letter the system reports, named the way the shell names it.

#include "ComputerModel.h"

#include <QList>
#include <QString>

// What the system says of one drive letter.
struct TDriveInfo {
    QChar Letter;  // 'A' to 'Z'
    enum TKind { Removable, Fixed, Network, Optical, RamDisk, Other } Kind = Other;
    QString Label;  // the volume label; empty when it has none or no medium is in
};

// "Label (C:)", or, without a label, the shell's word for the kind:
// "Local Disk (C:)", "Removable Disk (E:)", "CD Drive (D:)", ...
QString DriveDisplayName(const TDriveInfo& drive);

// The icon of a drive's kind: fixed disks (and RAM disks) the drive, sticks
// and cards, network drives and CD drives each their own.
TShellIconKind DriveIcon(TDriveInfo::TKind kind);

// The places of a drive list, in letter order, with paths as Qt writes them
// ("C:/") and the icons of their kinds.
QList<TComputerPlace> DrivePlacesOf(const QList<TDriveInfo>& drives);

#ifdef _WIN32
// The drives of this machine (GetLogicalDrives, GetDriveType), without their
// labels: asking a drive for its label may wait for the drive.
QList<TDriveInfo> SystemDrives();

// The volume label of a drive (GetVolumeInformation); empty when it has none
// or no medium is in. Never shows the system's "no disk" box. May wait for
// the drive: call it off the UI thread.
QString ReadDriveLabel(QChar letter);

// The drive's name as the shell shows it, in the system's language
// ("STICK (E:)", "Lokaler Datenträger (C:)", "share (\\server) (Z:)");
// empty when the shell has none but the letter. Asks the drive for its
// label, so it may wait for the drive: call it off the UI thread.
QString ReadDriveName(QChar letter);

// Reads the shell's names of the model's drives on threads of their own and
// names each drive by it once it is in; until then, and where the shell has
// none, a drive keeps the name of its kind.
void ReadDriveLabelsLater(TComputerModel& model);
#endif
