#include "system/FileCopy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <windows.h>

#include "system/FileHandleWin.h"
#include "system/Leftovers.h"
#include "system/Paths.h"
#include "system/Win32Text.h"

namespace {

// Outcomes of the copy loop besides a Win32 error code.
constexpr DWORD kSourceChanged = 0xFFFFFFFF;
constexpr DWORD kStopped = 0xFFFFFFFE;

TFsResult Failure(DWORD code)
{
    if (code == kSourceChanged)
        return TFsResult::Changed();
    if (code == kStopped)
        return TFsResult::Stopped();
    return SystemFailure(static_cast<int>(code));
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

// Reads the source's first byte and forgets it (the next read finds it in
// the cache); 0 or the error.
DWORD FirstRead(HANDLE file)
{
    char first;
    DWORD got = 0;
    if (!::ReadFile(file, &first, 1, &got, nullptr))
        return ::GetLastError();
    return ::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ? 0 : ::GetLastError();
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

TFsResult PlaceNamed(const std::string& named, const std::string& target, const TCopyRequest& request);
TFsResult MoveAside(const std::string& path, TStagedCopy& aside);

}  // namespace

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
    // A source that stopped answering (a share gone away) holds the copy
    // here, before it takes the writer lock or makes a file on the medium:
    // a stop then leaves nothing of it behind.
    if (const DWORD code = FirstRead(in.Get()))
        return Failure(code);
    const TFolderRef staging = stage ? stage->Folder() : nullptr;
    if (stage && !staging)
        return TFsResult::Stopped();  // the run it was for has ended
    const std::string folder = stage ? staging->Path() : FolderOf(target);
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
        stage->Keep(staging, FileNameOf(named), 0, 0);  // the times went with the handle
        return {};
    }
    return PlaceNamed(named, target, request);
}

TFsResult PlaceStagedCopy(TStagedCopy& staged, const std::string& target, const TCopyRequest& request)
{
    if (!staged.Holds())
        return Failure(ERROR_FILE_NOT_FOUND);
    const std::string named = JoinPath(staged.m_holding->Path(), staged.m_name);
    staged.m_name.clear();
    staged.m_holding.reset();
    return PlaceNamed(named, target, request);
}

TFsResult SetAside(const TFolderHandle& folder, const std::string& name, TStagedCopy& aside)
{
    return MoveAside(JoinPath(folder.Path(), name), aside);
}

void TStagedCopy::Drop()
{
    if (m_name.empty())
        return;
    ::DeleteFileW(WidePath(JoinPath(m_holding->Path(), m_name)).c_str());
    m_name.clear();
    m_holding.reset();
}

namespace {

// Moves the file at path, if there is one, into aside's staging folder
// under a temporary name; ok when there is none.
TFsResult MoveAside(const std::string& path, TStagedCopy& aside)
{
    const TFolderRef staging = aside.Folder();
    if (!staging)
        return TFsResult::Stopped();  // the run it was for has ended
    aside.Drop();
    const std::string temp = NextTempName(::GetCurrentProcessId());
    if (!::MoveFileExW(WidePath(path).c_str(), WidePath(JoinPath(staging->Path(), temp)).c_str(),
                       MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND ? TFsResult() : Failure(code);
    }
    aside.Keep(staging, temp, 0, 0);
    return {};
}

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
        fail(ERROR_FILE_EXISTS);  // takes the copy away
        return TFsResult::Refused();
    }
    if (request.setAside) {
        if (const TFsResult moved = MoveAside(target, *request.setAside); !moved.ok) {
            ::DeleteFileW(wideNamed.c_str());
            return moved;
        }
        if (!::MoveFileExW(wideNamed.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH))
            return fail(::GetLastError());
        return {};
    }
    if (!::MoveFileExW(wideNamed.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(::GetLastError());
    return {};
}

}  // namespace
