#include "system/FolderHandle.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/Leftovers.h"
#include "system/LeftoversLinux.h"
#include "system/Paths.h"

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TFsResult CheckFolder(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return SystemFailure(errno);
    return S_ISDIR(st.st_mode) ? TFsResult{} : SystemFailure(ENOTDIR);
}

namespace {

// The folder fd was just opened on, with its id; false, with why, when the
// open failed or fd holds no folder (fd is closed then).
bool HoldFolder(int fd, TFileId& id, TFsResult& why)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        why = SystemFailure(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        ::close(fd);
        why = SystemFailure(ENOTDIR);
        return false;
    }
    id = TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

}  // namespace

// The folders a run holds are opened for use as the base of the calls
// ending in "at" only (O_PATH): that needs no right to list them.
TFolderRef TFolderHandle::Open(const std::string& path, TFsResult& why)
{
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    TFileId id;
    if (!HoldFolder(fd, id, why))
        return nullptr;
    return TFolderRef(new TFolderHandle(path, fd, id));
}

TFolderRef TFolderHandle::Create(const TFolderHandle& parent, const std::string& name, bool* made, TFsResult& why)
{
    if (made)
        *made = false;
    const int dir = static_cast<int>(parent.Native());
    if (::mkdirat(dir, name.c_str(), 0777) == 0) {
        if (made)
            *made = true;
    } else if (errno != EEXIST) {
        why = SystemFailure(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        why = TFsResult::Failed(TFsError::Other, FolderIsLink());
        return nullptr;
    }
    // Not followed either should a link have taken the folder's place since.
    const int fd = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOTDIR) {
        // What is in the way of the folder is the reason, not its kind.
        why = SystemFailure(EEXIST);
        return nullptr;
    }
    TFileId id;
    if (!HoldFolder(fd, id, why))
        return nullptr;
    // A mount there would carry the copies off the medium the user chose.
    if (id.Device != parent.m_id.Device) {
        ::close(fd);
        why = SystemFailure(EXDEV);
        return nullptr;
    }
    return TFolderRef(new TFolderHandle(JoinPath(parent.Path(), name), fd, id));
}

TFolderRef TFolderHandle::CreateStaging(const TFolderRef& parent, TFsResult& why)
{
    const int dir = static_cast<int>(parent->Native());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = NextTempName(static_cast<unsigned long>(::getpid()));
        if (::mkdirat(dir, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            why = SystemFailure(errno);
            return nullptr;
        }
        // Opened to be read, not as a path only: a lock on it tells other
        // runs that this one still needs it (RemoveLeftoverTemps).
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        TFileId id;
        if (!HoldFolder(fd, id, why)) {
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
            return nullptr;
        }
        if (!LockedAsInUse(fd)) {
            ::close(fd);  // another run took it for a leftover: it goes
            continue;
        }
        auto* folder = new TFolderHandle(JoinPath(parent->Path(), name), fd, id);
        folder->m_removeFrom = parent;
        return TFolderRef(folder);
    }
    why = SystemFailure(EEXIST);
    return nullptr;
}

TFolderRef TFolderHandle::OpenExisting(const TFolderHandle& parent, const std::string& name, TFsResult& why)
{
    // O_NOFOLLOW: a link in the place of the folder is refused, not followed.
    const int fd =
        ::openat(static_cast<int>(parent.Native()), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    TFileId id;
    if (!HoldFolder(fd, id, why))
        return nullptr;
    return TFolderRef(new TFolderHandle(JoinPath(parent.Path(), name), fd, id));
}

TFolderHandle::~TFolderHandle()
{
    const int fd = static_cast<int>(m_handle);
    if (m_removeFrom) {
        // Only the copies' temporary files can be in it; a copy under way
        // when the run ended abruptly leaves one.
        if (DIR* dir = ::fdopendir(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
            while (const dirent* entry = ::readdir(dir))
                if (IsTempName(entry->d_name))
                    ::unlinkat(fd, entry->d_name, 0);
            ::closedir(dir);
        }
        ::unlinkat(static_cast<int>(m_removeFrom->Native()), FileNameOf(m_path).c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
}

TFsResult TFolderHandle::StillInPlace() const
{
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0)
        return SystemFailure(errno);
    if (static_cast<std::uint64_t>(st.st_dev) != m_id.Device || static_cast<std::uint64_t>(st.st_ino) != m_id.Inode) {
        return TFsResult::Failed(TFsError::Other,
                                 TJobText::Words("leads to another folder now (medium removed or unmounted?)"));
    }
    return {};
}
