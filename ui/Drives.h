#pragma once
// The drives of a Windows machine as the computer node lists them: each
// drive letter the system reports, named the way the shell names it.

#include "ComputerModel.h"

#include <QList>
#include <QString>

// What the system says of one drive letter.
struct TDriveInfo {
    QChar Letter;      // 'A' to 'Z'
    enum TKind { Removable, Fixed, Network, Optical, RamDisk, Other } Kind = Other;
    QString Label;     // the volume label; empty when it has none or no medium is in
};

// "Label (C:)", or, without a label, the shell's word for the kind:
// "Local Disk (C:)", "Removable Disk (E:)", "CD Drive (D:)", ...
QString DriveDisplayName(const TDriveInfo& drive);

// The places of a drive list, in letter order, with paths as Qt writes them ("C:/").
QList<TComputerPlace> DrivePlacesOf(const QList<TDriveInfo>& drives);

#ifdef _WIN32
// The drives of this machine (GetLogicalDrives, GetDriveType, GetVolumeInformation).
// A drive without a medium is listed without a label and is never waited for.
QList<TDriveInfo> SystemDrives();
#endif
