#include "system/MediumRead.h"

#include <atomic>

#include <windows.h>

#include "system/ContentHash.h"
#include "system/Win32Text.h"

TReadBackSource PrepareReadBack(const std::string&)
{
    // Unbuffered reads pass every cache of the system.
    return ReadBackFromCacheInjected() ? TReadBackSource::SystemCache : TReadBackSource::Medium;
}

TFsResult ReadBackHash(const std::string& path, const std::function<bool(std::int64_t)>& proceed, std::uint64_t& hash,
                       std::int64_t& bytes)
{
    bytes = 0;
    // Unbuffered: every read goes to the medium, never to the system's cache
    // of the file. It wants buffers and read sizes in whole sectors; a page
    // aligned buffer of 1 MiB is both on every medium. The last read of a
    // file returns its partial sector as it is.
    const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | (ReadBackFromCacheInjected() ? 0 : FILE_FLAG_NO_BUFFERING);
    const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return SystemFailure(static_cast<int>(::GetLastError()));
    constexpr DWORD kChunk = 1 << 20;
    void* const buffer = ::VirtualAlloc(nullptr, kChunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!buffer) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(file);
        return SystemFailure(static_cast<int>(code));
    }
    struct TRelease {
        HANDLE file;
        void* buffer;
        ~TRelease()
        {
            ::VirtualFree(buffer, 0, MEM_RELEASE);
            ::CloseHandle(file);
        }
    } release{file, buffer};

    TContentHash content;
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, kChunk, &got, nullptr))
            return SystemFailure(static_cast<int>(::GetLastError()));
        if (got == 0)
            break;
        content.Add(bytes, buffer, got);
        bytes += got;
        if (proceed && !proceed(bytes))
            return TFsResult::Stopped();
    }
    hash = content.Digest(bytes);
    return {};
}
