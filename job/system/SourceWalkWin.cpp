/*
 * Lists folders and tells their identity through Win32. ListFolder first takes the volume serial
 * and file index from a handle on the folder, then the names from a separate search;
 * ReadWalkedFolder builds on it and adds the path by which the walk came. The identity is what
 * lets the walk recognise a folder it reaches a second way.
 */
#include "system/SourceWalk.h"

#include <windows.h>

#include "system/FsResult.h"
#include "system/Paths.h"
#include "system/Win32Text.h"

bool ListFolder(const std::string& folder, TFolderListing& listing, std::string& reason)
{
    listing = TFolderListing{};
    // The folder's identity, with links and junctions followed, from the
    // folder itself; a folder that may not be opened cannot be listed either.
    const HANDLE handle = ::CreateFileW(WidePath(folder).c_str(), FILE_LIST_DIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = SystemErrorText(static_cast<int>(::GetLastError()));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    // Taken before CloseHandle, which may overwrite the thread's last error.
    const DWORD infoError = ::GetLastError();
    ::CloseHandle(handle);
    if (!known) {
        reason = SystemErrorText(static_cast<int>(infoError));
        return false;
    }
    // The two 32-bit halves make one 64-bit index: high 1 and low 5 give 0x100000005.
    listing.Id = TFileId{info.dwVolumeSerialNumber,
                         (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};

    WIN32_FIND_DATAW found{};
    // The basic level leaves out the short 8.3 names, which nothing here uses.
    const HANDLE search = ::FindFirstFileExW(WidePath(JoinPath(folder, "*")).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return true;  // a drive's empty root has not even "."
        reason = SystemErrorText(static_cast<int>(error));
        return false;
    }
    do {
        // In a do-while, continue goes to the condition, so a skipped entry still moves the search
        // on.
        if (found.cFileName[0] == L'.' || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            continue;  // the list hides them
        std::string name = Utf8Of(std::wstring(found.cFileName));
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listing.Folders.push_back(std::move(name));
        else if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE))
            listing.Files.push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    // The loop ends at the last entry and on an error alike; only this code tells them apart, and
    // it has to be read before FindClose. After an error listing still holds the names found so
    // far, though the result is false.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        reason = SystemErrorText(static_cast<int>(error));
        return false;
    }
    return true;
}

TWalkedFolder::~TWalkedFolder() = default;

// Win32 has no calls relative to a folder's handle: a folder is read by its
// path and each file measured by its own, and the walk holds nothing open.
TWalkedFolderRef ReadWalkedFolder(const TWalkedFolder* parent, const std::string& name, bool /*keepOpen*/,
                                  TFolderListing& listing, std::string& reason)
{
    auto folder = std::make_shared<TWalkedFolder>();
    folder->Path = parent ? JoinPath(parent->Path, name) : name;
    if (!ListFolder(folder->Path, listing, reason))
        return nullptr;
    return folder;
}

std::int64_t MeasureInFolder(const TWalkedFolder& /*folder*/, const std::string& /*path*/, TFileId& /*id*/)
{
    // MeasureFile takes -1 as no answer and goes on to measure the file by its whole path.
    return -1;
}

bool FolderIdOf(const std::string& folder, TFileId& id)
{
    const HANDLE handle = ::CreateFileW(WidePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    // Backup semantics, needed to open a folder, lets plain files open too, so the attribute
    // decides; id is left alone on false.
    const bool known =
        ::GetFileInformationByHandle(handle, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    ::CloseHandle(handle);
    if (known)
        id = TFileId{info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return known;
}
