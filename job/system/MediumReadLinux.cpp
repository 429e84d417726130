#include "system/MediumRead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/ContentHash.h"
#include "system/MountTable.h"

void PrepareReadBack(const std::string& folder)
{
    if (ReadBackFromCacheInjected())
        return;
    // A FUSE driver of a block device (exfat-fuse, ntfs-3g) reads the device
    // through the system's cache of it, which still holds what was written:
    // that cache is dropped too, where this process may open the device.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return;
    const std::optional<TMount> mount = MountOfDevice(static_cast<std::uint64_t>(st.st_dev));
    if (!mount || (mount->Type != "fuseblk" && mount->Type.rfind("fuseblk.", 0) != 0))
        return;
    const int fd = ::open(mount->Source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat dev {};
    if (::fstat(fd, &dev) == 0 && S_ISBLK(dev.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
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
