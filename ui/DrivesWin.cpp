#include "Drives.h"

#include <windows.h>

QList<TDriveInfo> SystemDrives()
{
    // An empty card reader or CD drive must not bring up the system's
    // "no disk" box while the window starts.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    QList<TDriveInfo> drives;
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (DWORD(1) << i)))
            continue;
        const wchar_t root[] = {wchar_t(L'A' + i), L':', L'\\', L'\0'};
        TDriveInfo drive;
        drive.Letter = QChar(char16_t(u'A' + i));
        switch (GetDriveTypeW(root)) {
        case DRIVE_REMOVABLE: drive.Kind = TDriveInfo::Removable; break;
        case DRIVE_FIXED: drive.Kind = TDriveInfo::Fixed; break;
        case DRIVE_REMOTE: drive.Kind = TDriveInfo::Network; break;
        case DRIVE_CDROM: drive.Kind = TDriveInfo::Optical; break;
        case DRIVE_RAMDISK: drive.Kind = TDriveInfo::RamDisk; break;
        case DRIVE_NO_ROOT_DIR: continue;  // a letter that leads nowhere
        default: drive.Kind = TDriveInfo::Other; break;
        }
        // A network drive's label may take a server's time-out; the shell
        // shows its share name instead, which the letter stands for here.
        if (drive.Kind != TDriveInfo::Network) {
            wchar_t label[MAX_PATH + 1] = {};
            if (GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
                drive.Label = QString::fromWCharArray(label);
        }
        drives.append(drive);
    }
    SetErrorMode(oldMode);
    return drives;
}
