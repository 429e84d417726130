#include "system/FileOps.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <windows.h>

#include "system/FileOpsShared.h"
#include "system/FileOpsWin.h"
#include "system/Paths.h"
#include "system/Win32Text.h"

namespace {

// Outcomes of the copy loop besides a Win32 error code.
constexpr DWORD kSourceChanged = 0xFFFFFFFF;
constexpr DWORD kStopped = 0xFFFFFFFE;

TFsResult Failure(DWORD code)
{
    TFsResult result{false, {}, 0, false, false, false};
    if (code == kSourceChanged) {
        result.changed = true;
    } else if (code == kStopped) {
        result.stopped = true;
    } else {
        result.code = static_cast<int>(code);
        result.error = WinErrorText(code);
    }
    return result;
}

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

std::int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

TFileId IdOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return TFileId{info.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Copies the first size bytes, asking proceed after every chunk, so a stop
// request waits for one chunk, not for the whole of a large file. Returns 0,
// a Win32 error code, kSourceChanged when the source ends early, or kStopped.
// hash, when given, takes the bytes read.
DWORD CopyContent(HANDLE in, HANDLE out, std::int64_t size, const std::function<bool(std::int64_t)>& proceed,
                  TContentHash* hash)
{
    std::vector<char> buffer(1 << 20);
    std::int64_t written = 0;
    while (written < size) {
        const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(size - written, buffer.size()));
        DWORD got = 0;
        if (!::ReadFile(in, buffer.data(), want, &got, nullptr))
            return ::GetLastError();
        // The source shrank since it was measured: padding the copy with
        // zeros would pass off a damaged file as copied.
        if (got == 0)
            return kSourceChanged;
        if (hash)
            hash->Add(written, buffer.data(), got);
        for (DWORD done = 0; done < got;) {
            DWORD put = 0;
            if (!::WriteFile(out, buffer.data() + done, got - done, &put, nullptr))
                return ::GetLastError();
            done += put;
        }
        written += got;
        if (proceed && !proceed(written))
            return kStopped;
    }
    return 0;
}

// Creates a new file under a temporary name in folder; name receives it.
HANDLE CreateTempFile(const std::string& folder, std::string& name)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = JoinPath(folder, NextTempName(::GetCurrentProcessId()));
        const HANDLE file = ::CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// The file that path names, without opening its content; false when none.
bool ExistingFileId(const std::string& path, TFileId& id)
{
    TUniqueHandle file(::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info))
        return false;
    id = IdOf(info);
    return true;
}

// Opens a folder for its identity alone; others may do anything with it.
HANDLE OpenFolderHandle(const std::string& path)
{
    return ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

TFsResult PlaceNamed(const std::string& named, const std::string& target, const TCopyRequest& request);

// The root of the volume that holds path ("C:\", "\\server\share\").
std::wstring VolumeOf(const std::string& path)
{
    const std::wstring wide = WidePath(path);
    std::vector<wchar_t> root(wide.size() + 2);
    if (!::GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return {};
    return root.data();
}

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

std::string SystemErrorText(int code)
{
    return WinErrorText(static_cast<DWORD>(code));
}

bool OutOfSpace(const TFsResult& result)
{
    const auto code = static_cast<DWORD>(result.code);
    return !result.ok && (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL);
}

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

TFsResult CreateFolder(const std::string& path, bool* made)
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
        unknown.Unknown = SystemErrorText(static_cast<int>(::GetLastError()));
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
    return space;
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

TFsResult CopyFileReplacing(const std::string& source, const std::string& target, const TCopyRequest& request)
{
    // Others may read and write the source meanwhile, as the size probe lets
    // them; the size check below catches a writer.
    TUniqueHandle in(::CreateFileW(WidePath(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.Valid())
        return Failure(::GetLastError());
    BY_HANDLE_FILE_INFORMATION st{};
    if (!::GetFileInformationByHandle(in.Get(), &st))
        return Failure(::GetLastError());
    // The source may have been replaced since it was measured; only a file on
    // a disk has content to copy.
    if (::GetFileType(in.Get()) != FILE_TYPE_DISK || (st.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failure(ERROR_INVALID_FUNCTION);
    // Its bytes were counted against the medium when it was measured; a copy
    // of another size could overfill the disk folder.
    const std::int64_t size = SizeOf(st);
    if (request.expectedBytes >= 0 && size != request.expectedBytes)
        return Failure(kSourceChanged);

    // The copy is written under a temporary name in the target folder (a
    // staged copy in its staging folder) and gets the target's name only
    // when complete, so a failure never leaves a partial file there nor
    // damages the file it was to replace.
    TStagedCopy* const stage = request.stageIn;
    if (stage)
        stage->Drop();
    const std::string folder = stage ? stage->Folder()->Path() : FolderOf(target);
    std::unique_lock<std::mutex> writing;
    if (request.writerLock)
        writing = std::unique_lock<std::mutex>(*request.writerLock);
    std::string named;
    TUniqueHandle out(CreateTempFile(folder, named));
    if (!out.Valid())
        return Failure(::GetLastError());
    auto fail = [&](DWORD code) {
        out.Close();
        ::DeleteFileW(WidePath(named).c_str());
        return Failure(code);
    };

    // An exception (no memory for the buffer, a proceed that throws) passes
    // through, but the temporary goes: no later run of this process would
    // take it for a leftover.
    DWORD copied = 0;
    try {
        copied = CopyContent(in.Get(), out.Get(), size, request.proceed, request.hash);
    } catch (...) {
        fail(0);
        throw;
    }
    if (writing.owns_lock())
        writing.unlock();
    if (copied)
        return fail(copied);
    BY_HANDLE_FILE_INFORMATION after{};
    if (!::GetFileInformationByHandle(in.Get(), &after))
        return fail(::GetLastError());
    if (SizeOf(after) != size || CompareFileTime(&after.ftLastWriteTime, &st.ftLastWriteTime) != 0)
        return fail(kSourceChanged);
    // Set on the open file: the move keeps it, on FAT too.
    ::SetFileTime(out.Get(), nullptr, nullptr, &st.ftLastWriteTime);
    // Windows has no flush of a whole file system for ordinary users: each
    // copy goes to the medium here, and a write error fails this copy.
    if (!::FlushFileBuffers(out.Get()))
        return fail(::GetLastError());
    if (!out.Close())
        return fail(::GetLastError());
    if (stage) {
        stage->Keep(FileNameOf(named), 0, 0);  // the times went with the handle
        return {};
    }
    return PlaceNamed(named, target, request);
}

TFsResult PlaceStagedCopy(TStagedCopy& staged, const std::string& target, const TCopyRequest& request)
{
    if (!staged.Holds())
        return Failure(ERROR_FILE_NOT_FOUND);
    const std::string named = JoinPath(staged.m_staging->Path(), staged.m_name);
    staged.m_name.clear();
    return PlaceNamed(named, target, request);
}

void TStagedCopy::Drop()
{
    if (m_name.empty())
        return;
    ::DeleteFileW(WidePath(JoinPath(m_staging->Path(), m_name)).c_str());
    m_name.clear();
}

namespace {

// Gives the closed copy named the name target, replacing a file there only
// where request's check allows it. Removes named when it fails.
TFsResult PlaceNamed(const std::string& named, const std::string& target, const TCopyRequest& request)
{
    const auto fail = [&](DWORD code) {
        ::DeleteFileW(WidePath(named).c_str());
        return Failure(code);
    };
    // A free target name needs no look at the target; only a name that is
    // taken already is asked about before it is replaced.
    const std::wstring wideNamed = WidePath(named);
    const std::wstring wideTarget = WidePath(target);
    if (::MoveFileExW(wideNamed.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH))
        return {};
    const DWORD code = ::GetLastError();
    if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS)
        return fail(code);
    TFileId existing;
    if (request.mayReplace && ExistingFileId(target, existing) && !request.mayReplace(existing)) {
        TFsResult result = fail(ERROR_FILE_EXISTS);
        result.error.clear();
        result.code = 0;
        result.refused = true;
        return result;
    }
    if (!::MoveFileExW(wideNamed.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(::GetLastError());
    return {};
}

bool FolderIdOf(HANDLE folder, TFileId& id)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder, &info))
        return false;
    id = IdOf(info);
    return true;
}

// The folder at path held open, with its id, for a TFolderHandle; false,
// with why, when either cannot be had.
bool HoldFolder(const std::string& path, HANDLE& handle, TFileId& id, TFsResult& why)
{
    handle = OpenFolderHandle(path);
    if (handle != INVALID_HANDLE_VALUE && FolderIdOf(handle, id))
        return true;
    why = Failure(::GetLastError());
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    return false;
}

}  // namespace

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
    why = CreateFolder(path, made);
    if (!why.ok)
        return nullptr;
    TFolderRef folder = Open(path, why);
    if (folder && folder->m_id.Device != parent.m_id.Device) {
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
        return TFolderRef(folder);
    }
    why = Failure(ERROR_FILE_EXISTS);
    return nullptr;
}

TFolderHandle::~TFolderHandle()
{
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    if (!m_removeFrom)
        return;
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
        TFsResult result;
        result.ok = false;
        result.error = "leads to another folder now (medium removed?)";
        return result;
    }
    return {};
}

TMountWatch::TMountWatch() : m_handle(0)
{}

TMountWatch::~TMountWatch() = default;

bool TMountWatch::Changed()
{
    return false;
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

TFileSystemFlush::TFileSystemFlush(const std::string& folder) : m_handle(0), m_openError(0), m_folder(folder)
{
    // Kept open, so the folder cannot vanish unnoticed; its volume is flushed
    // at the end.
    const HANDLE handle = ::CreateFileW(WidePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        m_openError = static_cast<int>(::GetLastError());
    else
        m_handle = reinterpret_cast<std::intptr_t>(handle);
}

TFileSystemFlush::TFileSystemFlush(const TFolderHandle& folder) : TFileSystemFlush(folder.Path())
{}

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

TWriteBehind::TWriteBehind(const std::string&)
{}

TWriteBehind::TWriteBehind(const TFolderHandle&)
{}

TWriteBehind::~TWriteBehind() = default;

void TWriteBehind::Finish()
{}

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
