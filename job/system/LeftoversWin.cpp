#include "system/Leftovers.h"

#include <windows.h>

#include "system/Paths.h"
#include "system/Win32Text.h"

void RemoveLeftoverTemps(const std::string& folder)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WidePath(JoinPath(folder, ".vantrel-*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const DWORD us = ::GetCurrentProcessId();
    do {
        const std::string name = Utf8Of(found.cFileName);
        const DWORD process = TempNameProcess(name);
        if (process == 0 || process == us || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // A process that still runs may be writing it; one that is gone never
        // will. A process we may not open (access denied) still runs.
        const HANDLE running = ::OpenProcess(SYNCHRONIZE, FALSE, process);
        if (running) {
            const bool ended = ::WaitForSingleObject(running, 0) == WAIT_OBJECT_0;
            ::CloseHandle(running);
            if (!ended)
                continue;
        } else if (::GetLastError() != ERROR_INVALID_PARAMETER) {
            continue;
        }
        ::DeleteFileW(WidePath(JoinPath(folder, name)).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

void RemoveLeftoverTemps(const TFolderHandle& folder)
{
    RemoveLeftoverTemps(folder.Path());
}
