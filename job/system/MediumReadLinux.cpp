#include "system/MediumRead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/ContentHash.h"
#include "system/FuseMediaLinux.h"
#include "system/MountTable.h"

namespace {

bool IsFuse(const std::string& type)
{
    return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.") || type.starts_with("fuseblk.");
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
        ::fstat(fd, &st) == 0 && IsDeviceOrImage(st) && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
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
    const std::optional<std::vector<std::string>> media = MediaOfFuseMount(*mount);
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
