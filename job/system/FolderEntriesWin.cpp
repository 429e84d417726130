/*
 * Lists and removes entries by full path, joined anew from the held folder's Path() for each call;
 * the handle itself is not used. Listing takes kind and size straight from the search data, with
 * no further query per entry. Failures carry the Win32 code, read before another call can replace
 * it.
 */
#include "system/FolderEntries.h"

#include <windows.h>

#include "system/Paths.h"
#include "system/Win32Text.h"

namespace {

TFsResult Failed(DWORD code)
{
    return SystemFailure(static_cast<int>(code));
}

// A junction or a symbolic link is never followed: it is Other.
TFolderEntry::TKind KindOf(DWORD attributes)
{
    // Tested first, because a junction carries the directory attribute too and would otherwise
    // count as a Folder.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return TFolderEntry::TKind::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TFolderEntry::TKind::Folder : TFolderEntry::TKind::File;
}

}  // namespace

TFsResult ListEntries(const TFolderHandle& folder, std::vector<TFolderEntry>& entries)
{
    entries.clear();
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(WidePath(JoinPath(folder.Path(), "*")).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // No match at all is an empty listing, not a failure: the root of an empty drive has not
        // even a "." entry.
        return code == ERROR_FILE_NOT_FOUND ? TFsResult{} : Failed(code);
    }
    do {
        const std::string name = Utf8Of(found.cFileName);
        if (name == "." || name == "..")
            continue;
        const TFolderEntry::TKind kind = KindOf(found.dwFileAttributes);
        // The size comes in two 32-bit halves, the high one widened before the shift: high 1 and
        // low 5 give 4294967301.
        const std::int64_t bytes = kind == TFolderEntry::TKind::File
            ? static_cast<std::int64_t>((std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow)
            : 0;
        entries.push_back({name, kind, bytes});
    } while (::FindNextFileW(search, &found));
    // FindNextFileW ends the loop at the last entry and on an error alike; only this code, taken
    // before FindClose, tells which.
    const DWORD code = ::GetLastError();
    ::FindClose(search);
    return code == ERROR_NO_MORE_FILES ? TFsResult{} : Failed(code);
}

TFsResult RemoveFileIn(const TFolderHandle& folder, const std::string& name)
{
    const std::wstring path = WidePath(JoinPath(folder.Path(), name));
    if (::DeleteFileW(path.c_str()))
        return {};
    // Saved now, since the attribute query below may overwrite it.
    DWORD code = ::GetLastError();
    // A copy keeps the read-only mark of its source, which Windows will not
    // delete; on Linux the mark does not stand in the way either.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_READONLY)) {
        // Clears that one bit and keeps the others: 0x21 (archive, read-only) becomes 0x20.
        if (::SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))
            && ::DeleteFileW(path.c_str()))
            return {};
        code = ::GetLastError();
    }
    return Failed(code);
}

TFsResult RemoveFolderIn(const TFolderHandle& folder, const std::string& name)
{
    if (!::RemoveDirectoryW(WidePath(JoinPath(folder.Path(), name)).c_str()))
        return Failed(::GetLastError());
    return {};
}
