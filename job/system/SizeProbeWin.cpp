#include "system/SizeProbe.h"

#include <windows.h>

#include "system/Win32Text.h"

std::int64_t FileSizeByName(const std::string& path)
{
    return FileSizeByName(path, nullptr);
}

std::int64_t FileSizeByName(const std::string& path, TFileId* id)
{
    if (path.empty())
        return -1;
    // Read access only, and others may go on reading and writing: files on
    // write-protected media and read-only files are measured like any other.
    const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    std::int64_t size = -1;
    BY_HANDLE_FILE_INFORMATION info{};
    // Only files on a disk are files to copy; a device or a pipe is none.
    if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info)
        && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        if (id)
            *id = TFileId{info.dwVolumeSerialNumber,
                          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }
    ::CloseHandle(file);  // a failed close changes nothing
    return size;
}
