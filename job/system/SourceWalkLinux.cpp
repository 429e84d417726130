#include "system/SourceWalk.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/FsResult.h"

bool ListFolder(const std::string& folder, TFolderListing& listing, std::string& reason)
{
    listing = TFolderListing{};
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = SystemErrorText(errno);
        ::close(fd);
        return false;
    }
    listing.Id = TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        reason = SystemErrorText(errno);
        ::close(fd);
        return false;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (entry->d_name[0] == '.')
            continue;  // hidden in the list, and "." and ".." with them
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // What the link leads to, as the list shows it.
            struct stat target {};
            if (::fstatat(fd, entry->d_name, &target, 0) != 0)
                continue;
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            listing.Folders.emplace_back(entry->d_name);
        else if (type == DT_REG)
            listing.Files.emplace_back(entry->d_name);
    }
    if (errno != 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    return true;
}

bool FolderIdOf(const std::string& folder, TFileId& id)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id = TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}
