#include "system/Leftovers.h"
#include "system/LeftoversLinux.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether a live run still needs the temporary file or staging folder open
// at fd: its writer, or the run whose staging folder it is, holds a lock on
// it for as long as it does. A lock ends with its holder, while the process
// number in the name may be in use again (after a reboot, say).
bool HeldByALiveRun(int fd, const std::string& name)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;
    if (errno == EWOULDBLOCK)
        return true;
    // A file system without locks: the process in the name tells, as far as
    // it can (EPERM: it runs, as another user).
    const auto pid = static_cast<pid_t>(TempNameProcess(name));
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes the temporary files in the staging folder open at fd, which this closes.
void EmptyStaging(int fd)
{
    DIR* staging = ::fdopendir(fd);
    if (!staging) {
        ::close(fd);
        return;
    }
    while (const dirent* file = ::readdir(staging))
        if (IsTempName(file->d_name))
            ::unlinkat(::dirfd(staging), file->d_name, 0);
    ::closedir(staging);
}

// Removes the leftovers in the folder open at fd, which this closes; a
// leftover folder (a staging folder) goes with the files in it.
void RemoveLeftoversIn(int fd)
{
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTempName(name))
            continue;
        // Held open, and locked, until it is gone: no run can take it meanwhile.
        const int leftover = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (leftover < 0 || ::fstat(leftover, &st) != 0 || HeldByALiveRun(leftover, name)) {
            if (leftover >= 0)
                ::close(leftover);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // Only its own temporary files are in a staging folder.
            EmptyStaging(::dup(leftover));
            ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
        }
        ::close(leftover);
    }
    ::closedir(dir);
}

}  // namespace

void RemoveLeftoverTemps(const std::string& folder)
{
    RemoveLeftoversIn(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void RemoveLeftoverTemps(const TFolderHandle& folder)
{
    RemoveLeftoversIn(::openat(static_cast<int>(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool LockedAsInUse(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    // Removed between its making and the lock, by a run that found it unlocked.
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}
