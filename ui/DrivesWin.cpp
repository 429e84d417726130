#include "Drives.h"

#include "DriveLabels.h"
#include "ThreadComWin.h"

#include <shellapi.h>
#include <windows.h>

QList<TDriveInfo> SystemDrives()
{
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
        drives.append(drive);
    }
    return drives;
}

QString ReadDriveLabel(QChar letter)
{
    const wchar_t root[] = {wchar_t(letter.toUpper().unicode()), L':', L'\\', L'\0'};
    // An empty card reader or CD drive must not bring up the system's
    // "no disk" box. The mode is the thread's own, so the UI thread's stays.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    wchar_t label[MAX_PATH + 1] = {};
    const bool read = GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
    SetThreadErrorMode(oldMode, nullptr);
    return read ? QString::fromWCharArray(label) : QString();
}

QString ReadDriveName(QChar letter)
{
    UseThreadCom();
    const wchar_t root[] = {wchar_t(letter.toUpper().unicode()), L':', L'\\', L'\0'};
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    SHFILEINFOW info = {};
    const bool read = SHGetFileInfoW(root, 0, &info, sizeof(info), SHGFI_DISPLAYNAME) != 0;
    SetThreadErrorMode(oldMode, nullptr);
    const QString name = read ? QString::fromWCharArray(info.szDisplayName).trimmed() : QString();
    // A shell that names the drive by its letter alone ("C:", "(C:)", as
    // Wine's does for a drive without a label) says nothing the kind's name
    // does not say better.
    QString rest = name;
    rest.remove(QStringLiteral("%1:").arg(letter.toUpper()), Qt::CaseInsensitive);
    rest.remove(u'(').remove(u')');
    return rest.trimmed().isEmpty() ? QString() : name;
}

void ReadDriveLabelsLater(TComputerModel& model)
{
    QList<QChar> letters;
    for (const TComputerPlace& place : model.Places()) {
        if (place.Path.size() == 3 && place.Path.endsWith(u":/"))
            letters.append(place.Path[0]);
    }
    if (letters.isEmpty())
        return;
    auto* reader = new TDriveLabelReader(ReadDriveName, &model);
    QObject::connect(reader, &TDriveLabelReader::LabelRead, &model, [&model](QChar letter, const QString& name) {
        // Without the shell's name the drive keeps the name of its kind.
        if (!name.isEmpty())
            model.SetPlaceName(letter + QStringLiteral(":/"), name);
    });
    reader->Start(letters);
}
