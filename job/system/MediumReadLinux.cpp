#include "system/MediumRead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/ContentHash.h"
#include "system/MountTable.h"

namespace {

bool IsFuse(const std::string& type)
{
    return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.") || type.starts_with("fuseblk.");
}

bool DeviceOrImage(const struct stat& st)
{
    return S_ISBLK(st.st_mode) || S_ISREG(st.st_mode);
}

// Drops the system's cache of a device or image; false where this process
// may not read it.
bool DropCacheOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool dropped =
        ::fstat(fd, &st) == 0 && DeviceOrImage(st) && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

// The files process pid holds open, as /proc/PID/fd/N, where one of them is
// /dev/fuse; none where it serves no FUSE mount or hides its files. The look
// touches nothing of the process's memory, which a process stuck on a hung
// file system may hold.
std::optional<std::vector<std::string>> FilesOfFuseServer(const std::string& pid)
{
    const std::string fds = "/proc/" + pid + "/fd/";
    DIR* const held = ::opendir(fds.c_str());
    if (!held)
        return std::nullopt;
    bool servesFuse = false;
    std::vector<std::string> files;
    while (const dirent* fd = ::readdir(held)) {
        if (fd->d_name[0] == '.')
            continue;
        const std::string link = fds + fd->d_name;
        char target[16];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        if (std::string_view(target, static_cast<std::size_t>(std::max<ssize_t>(length, 0))) == "/dev/fuse")
            servesFuse = true;
        else
            files.push_back(link);
    }
    ::closedir(held);
    if (!servesFuse)
        return std::nullopt;
    return files;
}

// Whether process pid was started with mountPoint among its arguments.
bool GivenMountPoint(const std::string& pid, const std::string& mountPoint)
{
    std::ifstream cmdline("/proc/" + pid + "/cmdline", std::ios::binary);
    for (std::string arg; std::getline(cmdline, arg, '\0');) {
        while (arg.size() > 1 && arg.back() == '/')
            arg.pop_back();
        if (arg == mountPoint)
            return true;
    }
    return false;
}

// The devices and images that the driver of the FUSE mount at mountPoint
// holds open: its processes serve /dev/fuse and were given the mount point.
// None where no such process shows its files (another user's driver).
std::optional<std::vector<std::string>> FilesOfDriver(const std::string& mountPoint)
{
    DIR* const processes = ::opendir("/proc");
    if (!processes)
        return std::nullopt;
    std::optional<std::vector<std::string>> media;
    while (const dirent* process = ::readdir(processes)) {
        const std::string pid = process->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::optional<std::vector<std::string>> files = FilesOfFuseServer(pid);
        if (!files || !GivenMountPoint(pid, mountPoint))
            continue;
        if (!media)
            media.emplace();
        for (const std::string& file : *files) {
            struct stat st {};
            if (::stat(file.c_str(), &st) == 0 && DeviceOrImage(st))
                media->push_back(file);
        }
    }
    ::closedir(processes);
    return media;
}

}  // namespace

TReadBackSource PrepareReadBack(const std::string& folder)
{
    if (ReadBackFromCacheInjected())
        return TReadBackSource::SystemCache;
    // A kernel file system reads a copy whose cached pages are dropped (see
    // ReadBackHash) from its device. A FUSE driver (exfat-fuse, fusefat,
    // ntfs-3g) reads its device or image through the system's cache of it,
    // which still holds what was written: that cache is dropped too, which
    // takes the right to read the device.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return TReadBackSource::Medium;
    const std::optional<TMount> mount = MountOfDevice(static_cast<std::uint64_t>(st.st_dev));
    if (!mount || !IsFuse(mount->Type))
        return TReadBackSource::Medium;
    // The mount table names the device (exfat-fuse, ntfs-3g), or else the
    // driver's open files tell it (fusefat names itself there).
    struct stat source {};
    std::optional<std::vector<std::string>> media;
    if (mount->Source.starts_with('/') && ::stat(mount->Source.c_str(), &source) == 0 && DeviceOrImage(source))
        media.emplace(1, mount->Source);
    else
        media = FilesOfDriver(mount->MountPoint);
    if (!media)
        return TReadBackSource::SystemCache;
    // A driver that holds neither answers every read itself, from memory or
    // a network.
    for (const std::string& medium : *media) {
        if (!DropCacheOf(medium))
            return TReadBackSource::SystemCache;
    }
    return TReadBackSource::Medium;
}

TFsResult ReadBackHash(const std::string& path, const std::function<bool(std::int64_t)>& proceed, std::uint64_t& hash,
                       std::int64_t& bytes)
{
    bytes = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return SystemFailure(errno);
    struct TCloser {
        int fd;
        ~TCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return SystemFailure(errno);
    if (!S_ISREG(st.st_mode))
        return SystemFailure(EINVAL);
    // The copy was flushed, so its cached pages are clean and the system may
    // drop them: the read then has to ask the file system, and a FUSE driver
    // or a block device answers with what the medium really kept. Without
    // this, a medium that dropped the data would be read from memory and pass.
    if (!ReadBackFromCacheInjected())
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    constexpr std::size_t kChunk = 1 << 20;
    const std::size_t size = static_cast<std::size_t>(std::clamp<off_t>(st.st_size, 1, kChunk));
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    TContentHash content;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return SystemFailure(errno);
        }
        if (got == 0)
            break;
        content.Add(bytes, buffer.get(), static_cast<std::size_t>(got));
        bytes += got;
        if (proceed && !proceed(bytes))
            return TFsResult::Stopped();
    }
    hash = content.Digest(bytes);
    // What was read back is no use in memory; leave the cache to the user's
    // other files.
    if (!ReadBackFromCacheInjected())
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return {};
}
