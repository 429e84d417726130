/*
 * Lists and removes entries relative to the held folder's descriptor, so the folder's path is not
 * looked up again. Listing reads the names through a second descriptor, then asks for the kind and
 * size of each by name, links themselves included. Failures come back as errno, turned into a
 * result by SystemFailure.
 */
#include "system/FolderEntries.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFolderEntry::TKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return TFolderEntry::TKind::File;
    return S_ISDIR(mode) ? TFolderEntry::TKind::Folder : TFolderEntry::TKind::Other;
}

}  // namespace

TFsResult ListEntries(const TFolderHandle& folder, std::vector<TFolderEntry>& entries)
{
    entries.clear();
    const int dir = static_cast<int>(folder.Native());
    // The handle is for the calls ending in "at" only; reading needs one of its own.
    DIR* listing = ::fdopendir(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing)
        return SystemFailure(errno);
    // readdir returns null both at the end and on an error, and leaves errno alone at the end: a
    // zero set beforehand tells the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone meanwhile
        entries.push_back({name, KindOf(st.st_mode), S_ISREG(st.st_mode) ? std::int64_t(st.st_size) : 0});
        errno = 0;
    }
    // Kept before closedir, which may set errno itself.
    const int error = errno;
    ::closedir(listing);
    return error == 0 ? TFsResult{} : SystemFailure(error);
}

TFsResult RemoveFileIn(const TFolderHandle& folder, const std::string& name)
{
    if (::unlinkat(static_cast<int>(folder.Native()), name.c_str(), 0) != 0)
        return SystemFailure(errno);
    return {};
}

TFsResult RemoveFolderIn(const TFolderHandle& folder, const std::string& name)
{
    if (::unlinkat(static_cast<int>(folder.Native()), name.c_str(), AT_REMOVEDIR) != 0)
        return SystemFailure(errno);
    return {};
}
