#include "system/Flush.h"

#include <windows.h>

#include "system/FileHandleWin.h"
#include "system/VolumeWin.h"
#include "system/Win32Text.h"

namespace {

TFsResult Failure(DWORD code)
{
    return SystemFailure(static_cast<int>(code));
}

}  // namespace

TFileSystemFlush::TFileSystemFlush(const TFolderHandle& folder) : m_handle(0), m_openError(0), m_folder(folder.Path())
{
    // Kept open, so the folder cannot vanish unnoticed; its volume is flushed
    // at the end.
    const HANDLE handle = ::CreateFileW(WidePath(m_folder).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        m_openError = static_cast<int>(::GetLastError());
    else
        m_handle = reinterpret_cast<std::intptr_t>(handle);
}

TFileSystemFlush::~TFileSystemFlush()
{
    if (m_openError == 0)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

TFsResult TFileSystemFlush::Flush()
{
    if (const int code = InjectedFlushFailure())
        return Failure(static_cast<DWORD>(code));
    if (m_openError != 0)
        return Failure(static_cast<DWORD>(m_openError));
    // Every copy was flushed as it was made. The folder entries are written
    // too where the volume may be opened ("\\.\E:", administrators only);
    // elsewhere the file system writes its metadata itself.
    const std::wstring root = VolumeOf(m_folder);
    if (root.size() == 3 && root[1] == L':') {
        const std::wstring device = L"\\\\.\\" + root.substr(0, 2);
        TUniqueHandle volume(::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        if (volume.Valid() && !::FlushFileBuffers(volume.Get())) {
            const DWORD code = ::GetLastError();
            if (code != ERROR_ACCESS_DENIED && code != ERROR_INVALID_FUNCTION && code != ERROR_NOT_SUPPORTED)
                return Failure(code);
        }
    }
    return {};
}

// Every copy is flushed as it is made.
struct TWriteBehind::TShared {};

TWriteBehind::TWriteBehind(const TFolderHandle&)
{}

TWriteBehind::~TWriteBehind() = default;

void TWriteBehind::Finish()
{}
