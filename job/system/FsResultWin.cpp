#include "system/FsResult.h"

#include <windows.h>

#include "system/Win32Text.h"

std::string SystemErrorText(int code)
{
    return WinErrorText(static_cast<DWORD>(code));
}

bool OutOfSpace(const TFsResult& result)
{
    const auto code = static_cast<DWORD>(result.code);
    return !result.ok && (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL);
}

TFsResult SystemFailure(int code)
{
    TFsResult result;
    result.ok = false;
    result.code = code;
    result.error = WinErrorText(static_cast<DWORD>(code));
    return result;
}
