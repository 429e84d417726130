#include "system/Leftovers.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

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
    const pid_t us = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const auto pid = static_cast<pid_t>(TempNameProcess(name));
        // A process that still runs may be writing it; one that is gone never
        // will. (EPERM: it runs, as another user.)
        if (pid <= 0 || pid == us || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;
        // Only its own temporary files are in a staging folder.
        const int inner = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (DIR* staging = inner >= 0 ? ::fdopendir(inner) : nullptr) {
            while (const dirent* file = ::readdir(staging))
                if (IsTempName(file->d_name))
                    ::unlinkat(inner, file->d_name, 0);
            ::closedir(staging);
        } else if (inner >= 0) {
            ::close(inner);
        }
        ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR);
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
