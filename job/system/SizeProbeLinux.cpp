#include "system/SizeProbe.h"
#include "system/SizeProbeLinux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::int64_t FileSizeByName(const std::string& path)
{
    return FileSizeByName(path, nullptr);
}

std::int64_t FileSizeByName(const std::string& path, TFileId* id)
{
    return FileSizeAt(AT_FDCWD, path.c_str(), 0, id);
}

std::int64_t FileSizeAt(int folder, const char* name, int statFlags, TFileId* id)
{
    // One look at the file and one question whether we may read it, instead
    // of an open, a look and a close: 4.5 against 6.4 microseconds a file on
    // ext4, and no device or FIFO is ever opened. The copy opens the file
    // itself and fails, reported, should the file change in between.
    struct stat st {};
    // Only regular files are files to copy; a folder or a device is no file.
    if (::fstatat(folder, name, &st, statFlags) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // Read access as an open would check it, with the rights we run under.
    if (::faccessat(folder, name, R_OK, AT_EACCESS | (statFlags & AT_SYMLINK_NOFOLLOW)) != 0)
        return -1;
    if (id)
        *id = TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return static_cast<std::int64_t>(st.st_size);
}
