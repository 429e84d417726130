/*
 * Turns Win32 error codes, carried as int, into failed results with their text.
 */
#include "system/FsResult.h"

#include <windows.h>

#include "system/Win32Text.h"

std::string SystemErrorText(int code)
{
    return WinErrorText(static_cast<DWORD>(code));
}

TFsResult SystemFailure(int code)
{
    const auto win32 = static_cast<DWORD>(code);
    // Windows has two codes for a full disk, 112 and 39; both become NoSpace.
    const bool full = win32 == ERROR_DISK_FULL || win32 == ERROR_HANDLE_DISK_FULL;
    TFsResult result = TFsResult::Failed(full ? TFsError::NoSpace : TFsError::Other, WinErrorText(win32));
    result.code = code;
    return result;
}

TFsResult NoSpaceFailure()
{
    return SystemFailure(ERROR_DISK_FULL);
}
