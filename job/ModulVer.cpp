#include "ModulVer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::int64_t FileSizeByName(const std::string& path)
{
    return FileSizeByName(path, nullptr);
}

std::int64_t FileSizeByName(const std::string& path, TFileId* id)
{
    // O_NONBLOCK: a FIFO must not stall the walk until some writer appears;
    // O_NOCTTY: a terminal must not become ours. Neither changes a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    std::int64_t size = -1;
    struct stat st {};
    // Only regular files are files to copy; a folder or a device is no file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size = static_cast<std::int64_t>(st.st_size);
        if (id)
            *id = TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    ::close(fd);  // a failed close changes nothing
    return size;
}
