#include "system/SourceWalk.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/FsResult.h"
#include "system/Paths.h"
#include "system/SizeProbeLinux.h"
#include "system/Volume.h"

namespace {

TFileId IdOf(const struct stat& st)
{
    return TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// A file of mode as a folder's entries tell its type; DT_UNKNOWN for one
// that is neither a link, a folder nor a regular file.
unsigned char TypeOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return DT_LNK;
    if (S_ISDIR(mode))
        return DT_DIR;
    return S_ISREG(mode) ? DT_REG : DT_UNKNOWN;
}

// Lists the folder open at fd into listing, and into links the names that
// are links; false with the system's reason.
bool ReadOpenFolder(int fd, TFolderListing& listing, std::vector<std::string>* links, std::string& reason)
{
    listing = TFolderListing{};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    listing.Id = IdOf(st);
    // getdents64 straight into a buffer of the thread's own: no DIR to
    // allocate per folder, and the descriptor stays ours.
    thread_local char buffer[32768];
    for (;;) {
        const ssize_t length = ::getdents64(fd, buffer, sizeof buffer);
        if (length < 0) {
            reason = SystemErrorText(errno);
            return false;
        }
        if (length == 0)
            return true;
        for (ssize_t offset = 0; offset < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (entry->d_name[0] == '.')
                continue;  // hidden in the list, and "." and ".." with them
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                // The file system does not tell: a look at the entry itself.
                struct stat entrySt {};
                if (::fstatat(fd, entry->d_name, &entrySt, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;  // gone meanwhile
                type = TypeOf(entrySt.st_mode);
            }
            if (type == DT_LNK) {
                // What the link leads to, as the list shows it.
                struct stat target {};
                if (::fstatat(fd, entry->d_name, &target, 0) != 0)
                    continue;
                type = TypeOf(target.st_mode);
                if (links && type != DT_UNKNOWN)
                    links->emplace_back(entry->d_name);
            }
            if (type == DT_DIR)
                listing.Folders.emplace_back(entry->d_name);
            else if (type == DT_REG)
                listing.Files.emplace_back(entry->d_name);
        }
    }
}

}  // namespace

bool ListFolder(const std::string& folder, TFolderListing& listing, std::string& reason)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing = TFolderListing{};
        reason = SystemErrorText(errno);
        return false;
    }
    const bool read = ReadOpenFolder(fd, listing, nullptr, reason);
    ::close(fd);
    return read;
}

TWalkedFolder::~TWalkedFolder()
{
    if (Handle >= 0)
        ::close(static_cast<int>(Handle));
}

TWalkedFolderRef ReadWalkedFolder(const TWalkedFolder* parent, const std::string& name, bool keepOpen,
                                  TFolderListing& listing, std::string& reason)
{
    auto folder = std::make_shared<TWalkedFolder>();
    folder->Path = parent ? JoinPath(parent->Path, name) : name;
    const bool relative = parent && parent->Handle >= 0;
    const bool link = parent && std::binary_search(parent->Links.begin(), parent->Links.end(), name);
    // A subfolder that was no link when its parent was read is opened as no
    // link: should one have taken its place since, it is followed, but
    // resolved as a link, so its files' keys are those of where they are.
    int fd =
        ::openat(relative ? static_cast<int>(parent->Handle) : AT_FDCWD, relative ? name.c_str() : folder->Path.c_str(),
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parent && !link ? O_NOFOLLOW : 0));
    bool resolvedByPath = !parent || link || parent->Resolved.empty();
    // O_NOFOLLOW with O_DIRECTORY fails a link with ENOTDIR.
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP) && parent && !link) {
        fd = ::openat(relative ? static_cast<int>(parent->Handle) : AT_FDCWD,
                      relative ? name.c_str() : folder->Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        resolvedByPath = true;
    }
    if (fd < 0) {
        listing = TFolderListing{};
        reason = SystemErrorText(errno);
        return nullptr;
    }
    folder->Handle = fd;
    if (!ReadOpenFolder(fd, listing, &folder->Links, reason))
        return nullptr;
    std::sort(folder->Links.begin(), folder->Links.end());
    if (!resolvedByPath)
        folder->Resolved = parent->Resolved == "/" ? "/" + name : parent->Resolved + "/" + name;
    else
        folder->Resolved = CanonicalFolder(folder->Path);
    if (!keepOpen) {
        ::close(fd);
        folder->Handle = -1;
    }
    return folder;
}

std::int64_t MeasureInFolder(const TWalkedFolder& folder, const std::string& path, TFileId& id)
{
    if (folder.Handle < 0)
        return -1;
    // A name holds no slash.
    const char* name = path.c_str() + path.rfind('/') + 1;
    if (std::binary_search(folder.Links.begin(), folder.Links.end(), std::string_view(name)))
        return -1;
    // A link in its place since the folder was read is no file here, and
    // measured by its path, as a link.
    return FileSizeAt(static_cast<int>(folder.Handle), name, AT_SYMLINK_NOFOLLOW, &id);
}

bool FolderIdOf(const std::string& folder, TFileId& id)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id = IdOf(st);
    return true;
}
