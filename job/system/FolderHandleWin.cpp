#include "system/FolderHandle.h"

#include <windows.h>

#include "system/FileHandleWin.h"
#include "system/Leftovers.h"
#include "system/Paths.h"
#include "system/Win32Text.h"

namespace {

TFsResult Failure(DWORD code)
{
    return SystemFailure(static_cast<int>(code));
}

// Opens a folder for its identity alone; others may do anything with it.
// With FILE_FLAG_OPEN_REPARSE_POINT in flags a reparse point there (a link,
// a junction) is opened itself, not what it leads to.
HANDLE OpenFolderHandle(const std::string& path, DWORD flags = 0)
{
    return ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// The id of the folder held, and where asked whether it is a reparse point.
bool FolderIdOf(HANDLE folder, TFileId& id, bool* reparsePoint = nullptr)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder, &info))
        return false;
    id = IdOf(info);
    if (reparsePoint)
        *reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return true;
}

// The folder at path held open, with its id, for a TFolderHandle; false,
// with why, when either cannot be had. With reparsePoint given, a reparse
// point there is held itself, and reparsePoint tells whether it is one.
bool HoldFolder(const std::string& path, HANDLE& handle, TFileId& id, TFsResult& why, bool* reparsePoint = nullptr)
{
    handle = OpenFolderHandle(path, reparsePoint ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    if (handle != INVALID_HANDLE_VALUE && FolderIdOf(handle, id, reparsePoint))
        return true;
    why = Failure(::GetLastError());
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    return false;
}

// Makes one folder level; an existing folder is success, and made tells
// whether this call made it.
TFsResult MakeFolder(const std::string& path, bool* made)
{
    if (made)
        *made = false;
    if (::CreateDirectoryW(WidePath(path).c_str(), nullptr)) {
        if (made)
            *made = true;
        return {};
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS && IsFolder(path))
        return {};
    return Failure(code);
}

}  // namespace

bool IsFolder(const std::string& path)
{
    if (path.empty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TFsResult CheckFolder(const std::string& path)
{
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Failure(path.empty() ? ERROR_PATH_NOT_FOUND : ::GetLastError());
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TFsResult{} : Failure(ERROR_DIRECTORY);
}

TFolderRef TFolderHandle::Open(const std::string& path, TFsResult& why)
{
    // Windows has no calls relative to a folder; the handle held keeps the
    // folder from being removed or renamed, and tells whether its path
    // still leads to it.
    HANDLE handle;
    TFileId id;
    if (!HoldFolder(path, handle, id, why))
        return nullptr;
    return TFolderRef(new TFolderHandle(path, reinterpret_cast<std::intptr_t>(handle), id));
}

TFolderRef TFolderHandle::Create(const TFolderHandle& parent, const std::string& name, bool* made, TFsResult& why)
{
    const std::string path = JoinPath(parent.Path(), name);
    why = MakeFolder(path, made);
    if (!why.ok)
        return nullptr;
    // A reparse point there is held itself, never what it leads to.
    HANDLE handle;
    TFileId id;
    bool link = false;
    if (!HoldFolder(path, handle, id, why, &link))
        return nullptr;
    if (link) {
        ::CloseHandle(handle);
        why = TFsResult::Failed(TFsError::Other, FolderIsLink());
        return nullptr;
    }
    TFolderRef folder(new TFolderHandle(path, reinterpret_cast<std::intptr_t>(handle), id));
    if (folder->m_id.Device != parent.m_id.Device) {
        why = Failure(ERROR_NOT_SAME_DEVICE);
        return nullptr;
    }
    return folder;
}

TFolderRef TFolderHandle::CreateStaging(const TFolderRef& parent, TFsResult& why)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string path = JoinPath(parent->Path(), NextTempName(::GetCurrentProcessId()));
        if (!::CreateDirectoryW(WidePath(path).c_str(), nullptr)) {
            if (::GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            why = Failure(::GetLastError());
            return nullptr;
        }
        ::SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
        HANDLE handle;
        TFileId id;
        if (!HoldFolder(path, handle, id, why)) {
            ::RemoveDirectoryW(WidePath(path).c_str());
            return nullptr;
        }
        auto* folder = new TFolderHandle(path, reinterpret_cast<std::intptr_t>(handle), id);
        folder->m_removeFrom = parent;
        // Tells other runs that this one still needs the folder (RemoveLeftoverTemps).
        const HANDLE lock = ::CreateFileW(WidePath(JoinPath(path, kStagingLockName)).c_str(), DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (lock != INVALID_HANDLE_VALUE)
            folder->m_inUse = reinterpret_cast<std::intptr_t>(lock);
        return TFolderRef(folder);
    }
    why = Failure(ERROR_FILE_EXISTS);
    return nullptr;
}

TFolderRef TFolderHandle::OpenExisting(const TFolderHandle& parent, const std::string& name, TFsResult& why)
{
    // Windows has no calls relative to a folder: its kind is asked first, so
    // a junction or link in its place is refused, not followed.
    const std::string path = JoinPath(parent.Path(), name);
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        why = Failure(::GetLastError());
        return nullptr;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = Failure(ERROR_DIRECTORY);
        return nullptr;
    }
    return Open(path, why);
}

TFolderHandle::~TFolderHandle()
{
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    if (!m_removeFrom)
        return;
    if (m_inUse)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_inUse));  // the lock file goes with it
    // Only the copies' temporary files can be in a staging folder.
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WidePath(JoinPath(m_path, ".vantrel-*")).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileW(WidePath(JoinPath(m_path, Utf8Of(found.cFileName))).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(WidePath(m_path).c_str());
}

TFsResult TFolderHandle::StillInPlace() const
{
    TUniqueHandle now(OpenFolderHandle(m_path));
    TFileId id;
    if (!now.Valid() || !FolderIdOf(now.Get(), id))
        return Failure(::GetLastError());
    if (id != m_id) {
        return TFsResult::Failed(TFsError::Other, TJobText::Words("leads to another folder now (medium removed?)"));
    }
    return {};
}
