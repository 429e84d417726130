#include "NewFolder.h"

#include <QDir>

#include <windows.h>

#include "system/Win32Text.h"

namespace {

// The system's sentences without their full stop; the box adds its own.
QString SystemReason(DWORD code)
{
    return QString::fromStdString(WinErrorText(code));
}

std::wstring Native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

}  // namespace

TFolderAttempt TryMakeFolder(const QString& path)
{
    if (CreateDirectoryW(Native(path).c_str(), nullptr))
        return {true, false, {}};
    const DWORD code = GetLastError();
    return {false, code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS, SystemReason(code)};
}

QString TryRenameAndBack(const QString& path, const QString& target)
{
    // Without MOVEFILE_REPLACE_EXISTING nothing in the way is replaced.
    if (!MoveFileExW(Native(path).c_str(), Native(target).c_str(), 0))
        return SystemReason(GetLastError());
    MoveFileExW(Native(target).c_str(), Native(path).c_str(), 0);
    return {};
}
