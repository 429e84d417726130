#include "system/Leftovers.h"

#include <windows.h>

#include "system/FileHandleWin.h"
#include "system/Paths.h"
#include "system/Win32Text.h"

namespace {

// Whether a live run holds the staging folder at path: its lock file,
// open without sharing its deletion, cannot be deleted.
bool StagingHeld(const std::string& path)
{
    if (::DeleteFileW(WidePath(JoinPath(path, kStagingLockName)).c_str()))
        return false;
    return ::GetLastError() != ERROR_FILE_NOT_FOUND;  // held, or not ours to remove
}

// Removes the temporary files at the pattern's place that no copy holds open.
void RemoveTempsIn(const std::string& folder, bool withStaging)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WidePath(JoinPath(folder, ".vantrel-*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = Utf8Of(found.cFileName);
        if (!IsTempName(name))
            continue;
        const std::string path = JoinPath(folder, name);
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // A copy being written keeps its file open without sharing its
            // deletion: only a leftover can be deleted.
            ::DeleteFileW(WidePath(path).c_str());
        } else if (withStaging && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !StagingHeld(path)) {
            RemoveTempsIn(path, false);
            ::RemoveDirectoryW(WidePath(path).c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

}  // namespace

void RemoveLeftoverTemps(const std::string& folder)
{
    RemoveTempsIn(folder, true);
}

void RemoveLeftoverTemps(const TFolderHandle& folder)
{
    RemoveLeftoverTemps(folder.Path());
}
