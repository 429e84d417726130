#include "system/Volume.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "system/FsResult.h"
#include "system/MountTable.h"

namespace {

// The mount table's type of the mount that holds a file of device dev.
std::string MountTypeOf(dev_t dev)
{
    const std::optional<TMount> mount = MountOfDevice(static_cast<std::uint64_t>(dev));
    return mount ? mount->Type : std::string();
}

enum class TFsFamily { Linux, Fat, OtherWindows };

// FAT, exFAT and NTFS (and Windows shares) by their type, the FUSE drivers
// by the mount table's type of their mount.
TFsFamily FamilyOf(const std::string& folder, const struct statfs& fsInfo)
{
    constexpr long kMsdos = 0x4d44, kExfat = 0x2011BAB0, kNtfs = 0x5346544e, kNtfs3 = 0x7366746e, kCifs = 0xFF534D42,
                   kSmb2 = 0xFE534D42, kFuse = 0x65735546;
    const auto type = static_cast<long>(fsInfo.f_type);
    if (type == kMsdos)
        return TFsFamily::Fat;
    if (type == kExfat || type == kNtfs || type == kNtfs3 || type == kCifs || type == kSmb2)
        return TFsFamily::OtherWindows;
    if (type != kFuse)
        return TFsFamily::Linux;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return TFsFamily::Linux;
    // "fuseblk" is the FUSE mount of a block device: in practice ntfs-3g or
    // exfat-fuse. Others name their driver ("fuse.fusefat").
    const std::string mountType = MountTypeOf(st.st_dev);
    if (mountType == "fuseblk" || mountType.rfind("fuseblk.", 0) == 0)
        return TFsFamily::OtherWindows;
    if (mountType.rfind("fuse.", 0) != 0)
        return TFsFamily::Linux;
    if (mountType.find("exfat") != std::string::npos || mountType.find("ntfs") != std::string::npos)
        return TFsFamily::OtherWindows;
    if (mountType.find("fat") != std::string::npos || mountType.find("msdos") != std::string::npos)
        return TFsFamily::Fat;
    return TFsFamily::Linux;
}

TFsFamily FamilyOf(const std::string& folder)
{
    struct statfs fsInfo {};
    return ::statfs(folder.c_str(), &fsInfo) == 0 ? FamilyOf(folder, fsInfo) : TFsFamily::Linux;
}

bool CaseFoldingFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    constexpr int kCaseFold = 0x40000000;  // FS_CASEFOLD_FL
    const bool folding = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & kCaseFold) != 0;
    ::close(fd);
    return folding;
}

}  // namespace

TNameRules NameRulesOf(const std::string& folder)
{
    TNameRules rules;
    struct statfs fsInfo {};
    if (::statfs(folder.c_str(), &fsInfo) != 0)
        return rules;
    if (FamilyOf(folder, fsInfo) != TFsFamily::Linux) {
        rules.WindowsNames = true;
        rules.IgnoresCase = true;
        rules.MaxNameUtf16 = 255;
        rules.MaxNameBytes = 1020;  // 255 UTF-16 units never take more in UTF-8
        return rules;
    }
    if (fsInfo.f_namelen > 0 && static_cast<std::size_t>(fsInfo.f_namelen) < rules.MaxNameBytes)
        rules.MaxNameBytes = static_cast<std::size_t>(fsInfo.f_namelen);
    rules.IgnoresCase = CaseFoldingFolder(folder);
    return rules;
}

TFreeSpace FreeSpaceOf(const std::string& folder)
{
    struct statfs fsInfo {};
    if (::statfs(folder.c_str(), &fsInfo) != 0) {
        TFreeSpace unknown;
        unknown.Unknown = TJobText::Verbatim(SystemErrorText(errno));
        return unknown;
    }
    auto unit = static_cast<std::int64_t>(fsInfo.f_frsize ? fsInfo.f_frsize : fsInfo.f_bsize);
    if (unit <= 0)
        unit = 1;
    // A FUSE driver may report anything: no blocks at all (fusefat), or more
    // than 64 bits of bytes.
    TFreeSpace space;
    space.Unit = unit;
    if (fsInfo.f_blocks == 0) {
        space.Unknown = TJobText::Words("das Dateisystem meldet keine Größe");
    } else {
        const auto blocks = static_cast<std::uint64_t>(fsInfo.f_bavail);
        space.FreeBytes = blocks > static_cast<std::uint64_t>(INT64_MAX / unit)
            ? INT64_MAX
            : static_cast<std::int64_t>(blocks) * unit;
    }
    // Where the file system counts its files (f_files > 0; btrfs and FAT
    // drivers report none); statfs has no root reserve of inodes to leave.
    if (fsInfo.f_files > 0)
        space.FreeFiles =
            static_cast<std::int64_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(fsInfo.f_ffree), INT64_MAX));
    constexpr long kTmpfs = 0x01021994, kRamfs = 0x858458f6;
    const auto type = static_cast<long>(fsInfo.f_type);
    const TFsFamily family = FamilyOf(folder, fsInfo);
    if (type == kTmpfs || type == kRamfs)
        space.Folders = TFolderCost::None;
    else if (family != TFsFamily::Linux)
        space.Folders = TFolderCost::Fat;
    if (family == TFsFamily::Fat)
        space.MaxEntryBytes = kFatFolderEntryBytes;
    return space;
}

TFsResult WriteRefusal(const std::string& folder)
{
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return SystemFailure(EROFS);
    // The kernel answers for the mount and the folder's rights (a FUSE
    // driver for its own), and nothing lands in the folder.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return SystemFailure(errno);
    return {};
}

std::int64_t MaxFileBytesOf(const std::string& folder)
{
    // FAT32 keeps a file's size in 32 bits.
    return FamilyOf(folder) == TFsFamily::Fat ? (std::int64_t{1} << 32) - 1 : INT64_MAX;
}

TFlushMethod FlushMethodOf(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return TFlushMethod::FileSystem;
    return FlushMethodOfMountType(MountTypeOf(st.st_dev));
}

std::string CanonicalFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
}

std::string LinkTargetOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    const std::string resolved = CanonicalFolder(path);
    return resolved == path ? std::string() : resolved;
}

bool IsFatOrExfat(const std::string& folder)
{
    struct statfs fsInfo {};
    if (::statfs(folder.c_str(), &fsInfo) != 0)
        return false;
    constexpr long kExfat = 0x2011BAB0;
    if (static_cast<long>(fsInfo.f_type) == kExfat)
        return true;
    switch (FamilyOf(folder, fsInfo)) {
    case TFsFamily::Fat: return true;
    case TFsFamily::Linux: return false;
    case TFsFamily::OtherWindows: break;
    }
    // Among the others, NTFS keeps its folders sorted by name, and a
    // Windows share is the server's business. A block device through FUSE
    // ("fuseblk") is exFAT or NTFS: ntfs-3g answers for the NTFS attributes
    // of a file, exfat-fuse has no extended attributes at all.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    const std::string mountType = MountTypeOf(st.st_dev);
    if (mountType == "fuseblk") {
        char attributes[4];
        return ::getxattr(folder.c_str(), "system.ntfs_attrib", attributes, sizeof attributes) < 0;
    }
    return mountType.find("exfat") != std::string::npos;
}
