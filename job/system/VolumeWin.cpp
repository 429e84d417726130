#include "system/Volume.h"

#include <algorithm>
#include <vector>

#include <windows.h>

#include "system/FileHandleWin.h"
#include "system/FsResult.h"
#include "system/Paths.h"
#include "system/VolumeWin.h"
#include "system/Win32Text.h"

namespace {

// The file-system name of the volume that holds folder ("NTFS", "FAT32",
// "exFAT"); empty when it cannot be read.
std::wstring FileSystemNameOf(const std::string& folder)
{
    const std::wstring volume = VolumeOf(folder);
    wchar_t name[MAX_PATH + 1] = {};
    if (volume.empty()
        || !::GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1))
        return {};
    return name;
}

}  // namespace

// The root of the volume that holds path ("C:\", "\\server\share\").
std::wstring VolumeOf(const std::string& path)
{
    const std::wstring wide = WidePath(path);
    std::vector<wchar_t> root(wide.size() + 2);
    if (!::GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return {};
    return root.data();
}

TNameRules NameRulesOf(const std::string& folder)
{
    // Every Windows file system is reached through the same name rules; only
    // the length of a name differs.
    TNameRules rules;
    rules.WindowsNames = true;
    rules.IgnoresCase = true;
    rules.MaxNameUtf16 = 255;
    const std::wstring volume = VolumeOf(folder);
    DWORD maxComponent = 0;
    if (!volume.empty()
        && ::GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, &maxComponent, nullptr, nullptr, 0)
        && maxComponent > 0 && maxComponent < rules.MaxNameUtf16)
        rules.MaxNameUtf16 = maxComponent;
    rules.MaxNameBytes = rules.MaxNameUtf16 * 4;  // never more UTF-8 bytes than that
    return rules;
}

TFreeSpace FreeSpaceOf(const std::string& folder)
{
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(WidePath(folder).c_str(), &available, nullptr, nullptr)) {
        TFreeSpace unknown;
        unknown.Unknown = TJobText::Verbatim(SystemErrorText(static_cast<int>(::GetLastError())));
        return unknown;
    }
    // What this user may fill: quotas included.
    TFreeSpace space{
        static_cast<std::int64_t>(std::min<ULONGLONG>(available.QuadPart, INT64_MAX)), 1, TFolderCost::Fat, {}};
    const std::wstring volume = VolumeOf(folder);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!volume.empty()
        && ::GetDiskFreeSpaceW(volume.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)
        && sectorsPerCluster > 0 && bytesPerSector > 0)
        space.Unit = static_cast<std::int64_t>(sectorsPerCluster) * bytesPerSector;
    const std::wstring type = FileSystemNameOf(folder);
    if (type == L"FAT32" || type == L"FAT")
        space.MaxEntryBytes = kFatFolderEntryBytes;
    return space;
}

TFsResult WriteRefusal(const std::string& folder)
{
    // A write-protected volume says so in its flags; a folder's rights
    // are told by the first copy that meets them.
    const std::wstring volume = VolumeOf(folder);
    DWORD flags = 0;
    if (!volume.empty() && ::GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)
        && (flags & FILE_READ_ONLY_VOLUME) != 0)
        return SystemFailure(ERROR_WRITE_PROTECT);
    return {};
}

std::int64_t MaxFileBytesOf(const std::string& folder)
{
    // FAT keeps a file's size in 32 bits.
    const std::wstring type = FileSystemNameOf(folder);
    if (type == L"FAT32" || type == L"FAT")
        return (std::int64_t{1} << 32) - 1;
    return INT64_MAX;
}

TFlushMethod FlushMethodOf(const std::string&)
{
    // Every copy is flushed as it is made here already.
    return TFlushMethod::FileSystem;
}

std::string CanonicalFolder(const std::string& folder)
{
    TUniqueHandle handle(::CreateFileW(WidePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.Valid())
        return folder;
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = ::GetFinalPathNameByHandleW(handle.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    }
    if (length == 0 || length >= final.size())
        return folder;
    final.resize(length);
    // Back to the form the user sees: "C:\...", "\\server\share\...".
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    return Utf8Of(final);
}

std::string LinkTargetOf(const std::string& path)
{
    // The final path of the file itself resolves any link.
    const std::string resolved = CanonicalFolder(path);
    return resolved == path ? std::string() : resolved;
}

bool IsFatFileSystemName(const std::wstring& name)
{
    // As Windows' own drivers name them; others may spell them in capitals.
    for (const wchar_t* fat : {L"FAT", L"FAT32", L"exFAT"}) {
        if (::CompareStringOrdinal(name.c_str(), -1, fat, -1, TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

bool IsFatOrExfat(const std::string& folder)
{
    return IsFatFileSystemName(FileSystemNameOf(folder));
}
