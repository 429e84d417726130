#pragma once
// Win32 handles as the Windows file layer holds them: closed when they go,
// and what a file's information says of its size and identity.

#include <cstdint>

#include <windows.h>

#include "system/FileId.h"

class TUniqueHandle {
public:
    explicit TUniqueHandle(HANDLE handle) : m_handle(handle) {}
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;
    ~TUniqueHandle() { Close(); }
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool Close()
    {
        if (!Valid())
            return true;
        const bool closed = ::CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

inline std::int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

inline TFileId IdOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return TFileId{info.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The file a run keeps open in its staging folder, without sharing its
// deletion, while it needs the folder; it goes when its handle closes, also
// with a killed process. A folder whose lock can be deleted is a leftover.
inline constexpr char kStagingLockName[] = ".vantrel-lock";
