#include "system/FileOps.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include "system/FileOpsShared.h"
#include "system/Paths.h"
#include "threads/QuietThread.h"

namespace {

// Outcomes of the copy loops besides an errno.
constexpr int kSourceChanged = -1;
constexpr int kStopped = -2;

TFsResult Failure(int code)
{
    TFsResult result{false, {}, code, false, false, false};
    if (code == kSourceChanged) {
        result.code = 0;
        result.changed = true;
    } else if (code == kStopped) {
        result.code = 0;
        result.stopped = true;
    } else {
        result.error = SystemErrorText(code);
    }
    return result;
}

class TUniqueFd {
public:
    explicit TUniqueFd(int fd) : m_fd(fd) {}
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;
    ~TUniqueFd() { Close(); }
    int Get() const { return m_fd; }
    // The result of close matters for the written file: some file systems
    // report a failed write only here.
    int Close()
    {
        if (m_fd < 0)
            return 0;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

bool KernelCopyRefused(int code)
{
    // The file systems or kernels that cannot copy between these two files;
    // every other error is a real failure of the copy.
    return code == EXDEV || code == ENOSYS || code == EOPNOTSUPP || code == ENOTSUP || code == EINVAL || code == EPERM
        || code == ETXTBSY || code == EBADF;
}

// Moves the bytes of one copy, asking proceed after every chunk, so a stop
// request waits for one chunk, not for the whole of a large file.
class TContentCopier {
public:
    // kernel: whether to try copy_file_range first; hash: given the bytes copied.
    TContentCopier(int in, int out, const std::function<bool(std::int64_t)>& proceed, bool kernel,
                   TContentHash* hash = nullptr)
        : m_in(in),
          m_out(out),
          m_proceed(proceed),
          m_kernel(kernel),
          m_hash(hash)
    {}

    // Why copy_file_range could not be used between these two file systems
    // at all (EXDEV, ENOSYS, EOPNOTSUPP); 0 when it could or was not tried.
    int KernelRefusal() const { return m_kernelRefusal; }

    // Copies the first st.st_size bytes. Returns 0, an errno, kSourceChanged
    // when the source ends early, or kStopped.
    int CopyContent(const struct stat& st)
    {
        const off_t size = st.st_size;
        m_fileSize = size;
        // Fewer allocated blocks than bytes: the source has holes. Copy only
        // its data and let the holes stay holes, as cp does; a mostly empty
        // disk image must not turn into gigabytes of written zeros.
        const bool sparse = static_cast<off_t>(st.st_blocks) * 512 < size;
        if (!sparse)
            return CopyRange(0, size);

        off_t pos = 0;
        while (pos < size) {
            const off_t data = ::lseek(m_in, pos, SEEK_DATA);
            if (data < 0) {
                if (errno == ENXIO)  // only a hole is left, or the file shrank
                    break;
                return CopyRange(pos, size - pos);  // no hole search here
            }
            if (data >= size)
                break;
            off_t hole = ::lseek(m_in, data, SEEK_HOLE);
            if (hole < 0 || hole > size)
                hole = size;
            if (const int rc = CopyRange(data, hole - data))
                return rc;
            pos = hole;
        }
        while (::ftruncate(m_out, size) != 0) {
            if (errno != EINTR)
                return errno;
        }
        return 0;
    }

private:
    static constexpr off_t kChunk = 1 << 20;

    bool Proceed(std::int64_t done)
    {
        m_written += done;
        return !m_proceed || m_proceed(m_written);
    }

    // The bytes the kernel just copied never reach this process; they are
    // read once more for the hash, from the pages that copy has just read
    // (in memory: no second read from the source's disk). Still cheaper on
    // ext4 than moving the bytes through here (1 GiB in 5 MiB files: 2.4 s
    // against 4.3 s, copy and flush), and than hashing a mapping of them,
    // which costs as much and ends the process with SIGBUS when the source
    // shrinks meanwhile. A source changed in between is caught by the check
    // of its time after the copy.
    int HashSource(off_t offset, off_t length)
    {
        while (length > 0) {
            size_t got = 0;
            if (const int rc = ReadPiece(offset, length, got))
                return rc;
            offset += static_cast<off_t>(got);
            length -= static_cast<off_t>(got);
        }
        return 0;
    }
    // Reads what is next of the source at offset into the buffer, at most
    // length bytes, and hands it to the hash. Returns 0 with got set, an
    // errno, or kSourceChanged: the source shrank since it was measured, and
    // padding the copy with zeros would pass off a damaged file as copied.
    int ReadPiece(off_t offset, off_t length, size_t& got)
    {
        EnsureBuffer();
        const auto want = static_cast<size_t>(std::min<off_t>(length, static_cast<off_t>(m_bufferSize)));
        ssize_t n;
        while ((n = ::pread(m_in, m_buffer.get(), want, offset)) < 0) {
            if (errno != EINTR)
                return errno;
        }
        if (n == 0)
            return kSourceChanged;
        got = static_cast<size_t>(n);
        if (m_hash)
            m_hash->Add(offset, m_buffer.get(), got);
        return 0;
    }
    void EnsureBuffer()
    {
        if (!m_buffer) {
            // No larger than the file and not zeroed: a small file's copy
            // would otherwise spend more on its buffer (a fresh mapping of
            // 256 KiB, its pages zeroed) than on its bytes.
            m_bufferSize = static_cast<size_t>(std::clamp<off_t>(m_fileSize, 1, off_t{256} * 1024));
            m_buffer = std::make_unique_for_overwrite<char[]>(m_bufferSize);
        }
    }

    // Copies length bytes at offset to the same offset of out.
    int CopyRange(off_t offset, off_t length)
    {
        loff_t inPos = offset;
        loff_t outPos = offset;
        while (length > 0) {
            if (m_kernel) {
                // With a hash to take, the kernel copies one buffer at a time:
                // the bytes it has just read are still in the processor's
                // cache when they are read again for the hash. With 1 MiB
                // they were not, and the hash cost twice as much.
                if (m_hash)
                    EnsureBuffer();
                const off_t chunk = m_hash ? static_cast<off_t>(m_bufferSize) : kChunk;
                const ssize_t n =
                    ::copy_file_range(m_in, &inPos, m_out, &outPos, static_cast<size_t>(std::min(length, chunk)), 0);
                if (n > 0) {
                    if (m_hash) {
                        if (const int rc = HashSource(inPos - n, n))
                            return rc;
                    }
                    length -= n;
                    if (!Proceed(n))
                        return kStopped;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                // 0 is the end of the source, or a file system that copies
                // nothing this way; the plain loop below tells which.
                if (n < 0 && !KernelCopyRefused(errno))
                    return errno;
                if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP))
                    m_kernelRefusal = errno;
                m_kernel = false;
                continue;
            }
            size_t got = 0;
            if (const int rc = ReadPiece(inPos, length, got))
                return rc;
            inPos += static_cast<off_t>(got);
            for (size_t done = 0; done < got;) {
                const ssize_t put = ::pwrite(m_out, m_buffer.get() + done, got - done, outPos);
                if (put < 0) {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                done += static_cast<size_t>(put);
                outPos += put;
            }
            length -= static_cast<off_t>(got);
            if (!Proceed(static_cast<std::int64_t>(got)))
                return kStopped;
        }
        return 0;
    }

    int m_in;
    int m_out;
    const std::function<bool(std::int64_t)>& m_proceed;
    bool m_kernel;
    TContentHash* m_hash;
    int m_kernelRefusal = 0;
    std::int64_t m_written = 0;
    off_t m_fileSize = 0;
    std::unique_ptr<char[]> m_buffer;
    size_t m_bufferSize = 0;
};

bool ProcFdAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::string ProcPathOf(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// A folder as the calls ending in "at" take it: a descriptor held open,
// with names relative to it, or (AT_FDCWD) a path that names are joined to.
struct TAt {
    int Dir = AT_FDCWD;
    std::string Folder;  // the folder's path: in reasons, and joined to when Dir is AT_FDCWD

    std::string Name(const std::string& name) const { return Dir == AT_FDCWD ? JoinPath(Folder, name) : name; }
    // The folder itself, for an open of it.
    const char* Self() const { return Dir == AT_FDCWD ? Folder.c_str() : "."; }
};

TAt AtOf(const TFolderHandle* folder, const std::string& path)
{
    if (!folder)
        return TAt{AT_FDCWD, path};
    return TAt{static_cast<int>(folder->Native()), folder->Path()};
}

std::string TempPathIn(const TAt& folder)
{
    return folder.Name(NextTempName(static_cast<unsigned long>(::getpid())));
}

// Gives the unnamed file open at fd the name path in folder; 0, or -1 with
// errno set.
int LinkUnnamed(int fd, const TAt& folder, const std::string& path, TCopyMemo* memo)
{
    // By the descriptor itself, the shortest way; kernels before 6.10 allow
    // it only to a process that may search any folder (ENOENT otherwise), so
    // the link through /proc stays the way for everyone else there.
    if (!(memo && memo->NoLinkByDescriptor.load(std::memory_order_relaxed))) {
        if (::linkat(fd, "", folder.Dir, path.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT)
            return -1;
        if (memo)
            memo->NoLinkByDescriptor.store(true, std::memory_order_relaxed);
    }
    return ::linkat(AT_FDCWD, ProcPathOf(fd).c_str(), folder.Dir, path.c_str(), AT_SYMLINK_FOLLOW);
}

// Gives the unnamed file open at fd a temporary name in folder. Returns that
// name, or the empty text with errno set.
std::string LinkUnderTempName(int fd, const TAt& folder, TCopyMemo* memo)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = TempPathIn(folder);
        if (LinkUnnamed(fd, folder, name, memo) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// Creates a new file under a temporary name in folder; name receives it.
int CreateTempFile(const TAt& folder, std::string& name)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = TempPathIn(folder);
        const int fd = ::openat(folder.Dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Permission bits where the file system keeps them; a medium that refuses
// them (FAT and exFAT have none to speak of) still gets the content. Asked to
// look, tells whether the file now has the source's bits.
bool CopyModeBestEffort(int fd, const struct stat& st, bool look)
{
    static const uid_t ourUser = ::geteuid();
    static const gid_t ourGroup = ::getegid();
    mode_t mode = st.st_mode & 07777;
    // Set-id bits belong to the source's owner; the copy is ours.
    if (st.st_uid != ourUser)
        mode &= ~S_ISUID;
    if (st.st_gid != ourGroup)
        mode &= ~S_ISGID;
    if (::fchmod(fd, mode) != 0 && (mode & 07000) != 0)
        ::fchmod(fd, mode & 0777);  // without set-id and sticky bits, which vfat and exfat refuse
    struct stat after {};
    return look && ::fstat(fd, &after) == 0 && (after.st_mode & 0777) == (mode & 0777);
}

// The access time is given, not left alone: FAT drivers ignore a change that
// leaves it out.
void ModificationTimes(const struct stat& st, struct timespec (&times)[2])
{
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[1] = st.st_mtim;
}

// The mount table's type of the mount that holds a file of device dev.
std::string MountTypeOf(dev_t dev)
{
    std::ifstream table("/proc/self/mountinfo");
    const std::string device = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, majorMinor, field;
        fields >> id >> parent >> majorMinor;
        if (majorMinor != device)
            continue;
        while (fields >> field && field != "-") {}
        std::string type;
        fields >> type;
        return type;
    }
    return {};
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

std::string SystemErrorText(int code)
{
    return std::system_category().message(code);
}

bool OutOfSpace(const TFsResult& result)
{
    return !result.ok && (result.code == ENOSPC || result.code == EDQUOT);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TFsResult CheckFolder(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Failure(errno);
    return S_ISDIR(st.st_mode) ? TFsResult{} : Failure(ENOTDIR);
}

TFsResult CreateFolder(const std::string& path, bool* made)
{
    if (made)
        *made = false;
    if (::mkdir(path.c_str(), 0777) == 0) {
        if (made)
            *made = true;
        return {};
    }
    const int code = errno;
    if (code == EEXIST && IsFolder(path))
        return {};
    return Failure(code);
}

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
        unknown.Unknown = SystemErrorText(errno);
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
        space.Unknown = "das Dateisystem meldet keine Größe";
    } else {
        const auto blocks = static_cast<std::uint64_t>(fsInfo.f_bavail);
        space.FreeBytes = blocks > static_cast<std::uint64_t>(INT64_MAX / unit)
            ? INT64_MAX
            : static_cast<std::int64_t>(blocks) * unit;
    }
    constexpr long kTmpfs = 0x01021994, kRamfs = 0x858458f6;
    const auto type = static_cast<long>(fsInfo.f_type);
    if (type == kTmpfs || type == kRamfs)
        space.Folders = TFolderCost::None;
    else if (FamilyOf(folder, fsInfo) != TFsFamily::Linux)
        space.Folders = TFolderCost::Fat;
    return space;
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

namespace {

// CopyFileReplacing, which sets temp while the copy has a temporary name.
struct TTempName {
    int Dir = AT_FDCWD;  // the folder it is in
    std::string Name;
};
TFsResult CopyUnderTempName(const std::string& source, const std::string& target, const TCopyRequest& request,
                            TTempName& temp);

// Whether a file stands under name in to that request's check says a copy
// may not replace; false where there is none or no check.
bool MayNotReplace(const TAt& to, const std::string& name, const TCopyRequest& request)
{
    struct stat existing {};
    return request.mayReplace && ::fstatat(to.Dir, name.c_str(), &existing, 0) == 0
        && !request.mayReplace(
            TFileId{static_cast<std::uint64_t>(existing.st_dev), static_cast<std::uint64_t>(existing.st_ino)});
}

// Gives the closed file named in from the name name in to, replacing a file
// there only where request's check allows it; the rename keeps the copy
// whole under one name or the other. Removes named when it fails.
TFsResult PlaceNamed(const TAt& from, const std::string& named, const TAt& to, const std::string& name,
                     const struct timespec (&times)[2], const TCopyRequest& request)
{
    const auto fail = [&](int code) {
        ::unlinkat(from.Dir, named.c_str(), 0);
        return Failure(code);
    };
    // Where the file system has no rename that refuses to replace, a look at
    // the target and a plain rename stand in for it.
    TCopyMemo* const memo = request.memo;
    const bool noReplaceKnownMissing = memo && memo->NoRenameNoReplace.load(std::memory_order_relaxed);
    if (noReplaceKnownMissing || ::renameat2(from.Dir, named.c_str(), to.Dir, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (!noReplaceKnownMissing) {
            if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
                return fail(errno);
            if (errno != EEXIST && memo)
                memo->NoRenameNoReplace.store(true, std::memory_order_relaxed);
        }
        // On FAT and exFAT the look costs a search of the whole folder.
        if (!request.targetFolderNew && MayNotReplace(to, name, request)) {
            fail(EEXIST);  // takes the copy away
            return TFsResult::Refused();
        }
        if (::renameat(from.Dir, named.c_str(), to.Dir, name.c_str()) != 0)
            return fail(errno);
    }
    // Set after the rename: some FAT drivers give a renamed file the time of
    // the rename.
    ::utimensat(to.Dir, name.c_str(), times, 0);
    return {};
}

}  // namespace

TFsResult CopyFileReplacing(const std::string& source, const std::string& target, const TCopyRequest& request)
{
    // An exception (no memory for the buffer, a proceed that throws) passes
    // through, but the temporary goes: no later run of this process would
    // take it for a leftover.
    TTempName temp;
    try {
        return CopyUnderTempName(source, target, request, temp);
    } catch (...) {
        if (!temp.Name.empty())
            ::unlinkat(temp.Dir, temp.Name.c_str(), 0);
        throw;
    }
}

namespace {

TFsResult CopyUnderTempName(const std::string& source, const std::string& target, const TCopyRequest& request,
                            TTempName& temp)
{
    // O_NONBLOCK keeps a source that has turned into a FIFO from blocking.
    TUniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.Get() < 0)
        return Failure(errno);
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0)
        return Failure(errno);
    // The source may have been replaced since it was measured; only a regular
    // file has content to copy.
    if (!S_ISREG(st.st_mode))
        return Failure(EINVAL);
    // Its bytes were counted against the medium when it was measured; a copy
    // of another size could overfill the disk folder.
    if (request.expectedBytes >= 0 && st.st_size != request.expectedBytes)
        return Failure(kSourceChanged);

    // The copy is written as a file without a name in the target folder and
    // gets the target's name only when complete, so a failure never leaves a
    // partial file there nor damages the file it was to replace. Where the
    // file system has no unnamed files, a temporary name stands in for it;
    // a staged copy always has one, in the staging folder.
    TStagedCopy* const stage = request.stageIn;
    const TAt to = AtOf(request.folder, FolderOf(target));
    const std::string targetName = request.folder ? FileNameOf(target) : target;
    const TAt at = stage ? AtOf(stage->Folder(), {}) : to;
    if (stage)
        stage->Drop();
    std::unique_lock<std::mutex> writing;
    if (request.writerLock)
        writing = std::unique_lock<std::mutex>(*request.writerLock);
    temp.Dir = at.Dir;
    std::string& named = temp.Name;  // the temporary's name while the copy has one
    int fd = -1;
    TCopyMemo* const memo = request.memo;
    if (!stage && ProcFdAvailable() && !(memo && memo->NoUnnamedFiles.load(std::memory_order_relaxed))) {
        fd = ::openat(at.Dir, at.Self(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
                return Failure(errno);
            // The file system has none (FAT and exFAT through FUSE, among others).
            if (memo)
                memo->NoUnnamedFiles.store(true, std::memory_order_relaxed);
        }
    }
    if (fd < 0) {
        fd = CreateTempFile(at, named);
        if (fd < 0)
            return Failure(errno);
    }
    TUniqueFd out(fd);
    auto fail = [&](int code) {
        out.Close();
        if (!named.empty())
            ::unlinkat(at.Dir, named.c_str(), 0);
        return Failure(code);
    };

    // A source on a file system the destination cannot share blocks with
    // goes straight to reading and writing.
    const auto sourceDevice = static_cast<std::uint64_t>(st.st_dev);
    TContentCopier copier(in.Get(), out.Get(), request.proceed, !(memo && memo->NoKernelCopyFrom(sourceDevice)),
                          request.hash);
    const int copied = copier.CopyContent(st);
    if (writing.owns_lock())
        writing.unlock();
    if (memo && copier.KernelRefusal())
        memo->SetNoKernelCopyFrom(sourceDevice);
    if (copied)
        return fail(copied);
    struct stat after {};
    if (::fstat(in.Get(), &after) != 0)
        return fail(errno);
    if (after.st_size != st.st_size || after.st_mtim.tv_sec != st.st_mtim.tv_sec
        || after.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
        return fail(kSourceChanged);
    // The one flush a FUSE driver of its own is told of; a copy it could not
    // write must not get its name.
    if (request.flushEach) {
        while (::fsync(out.Get()) != 0) {
            if (errno != EINTR)
                return fail(errno);
        }
    }
    // FAT and exFAT drivers take a chmod and keep nothing; once the first
    // copy has seen that, the others leave it out (on FUSE, a round trip to
    // the driver each).
    const int keepsBits = memo ? memo->KeepsPermissionBits.load(std::memory_order_relaxed) : -1;
    if (keepsBits != 0) {
        const bool kept = CopyModeBestEffort(out.Get(), st, memo && keepsBits < 0);
        if (memo && keepsBits < 0)
            memo->KeepsPermissionBits.store(kept ? 1 : 0, std::memory_order_relaxed);
    }
    struct timespec times[2];
    ModificationTimes(st, times);

    if (stage) {
        if (out.Close() != 0)
            return fail(errno);
        stage->Keep(std::exchange(named, {}), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        return {};
    }
    if (named.empty()) {
        // Only local file systems have unnamed files; they keep the times
        // through the link and report write errors at the write. A free
        // target name needs no look at the target; only a name that is taken
        // already is asked about before it is replaced.
        ::futimens(out.Get(), times);
        if (LinkUnnamed(out.Get(), to, targetName, memo) == 0)
            return {};
        if (errno != EEXIST)
            return fail(errno);
        if (MayNotReplace(to, targetName, request)) {
            fail(EEXIST);  // closes and takes away what was made
            return TFsResult::Refused();
        }
        named = LinkUnderTempName(out.Get(), to, memo);
        if (named.empty())
            return fail(errno);
        out.Close();
        if (::renameat(to.Dir, named.c_str(), to.Dir, targetName.c_str()) != 0)
            return fail(errno);
        return {};
    }

    if (out.Close() != 0)
        return fail(errno);
    return PlaceNamed(at, named, to, targetName, times, request);
}

}  // namespace

TFsResult PlaceStagedCopy(TStagedCopy& staged, const std::string& target, const TCopyRequest& request)
{
    if (!staged.Holds())
        return Failure(ENOENT);
    const TAt from = AtOf(staged.m_staging.get(), {});
    const TAt to = AtOf(request.folder, FolderOf(target));
    const std::string named = std::exchange(staged.m_name, {});
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[1].tv_sec = static_cast<time_t>(staged.m_seconds);
    times[1].tv_nsec = static_cast<long>(staged.m_nanoseconds);
    return PlaceNamed(from, named, to, request.folder ? FileNameOf(target) : target, times, request);
}

void TStagedCopy::Drop()
{
    if (m_name.empty())
        return;
    ::unlinkat(static_cast<int>(m_staging->Native()), m_name.c_str(), 0);
    m_name.clear();
}

// The folders a run holds are opened for use as the base of the calls
// ending in "at" only (O_PATH): that needs no right to list them.
TFolderRef TFolderHandle::Open(const std::string& path, TFsResult& why)
{
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        why = Failure(errno);
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return TFolderRef(new TFolderHandle(
        path, fd, TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}));
}

TFolderRef TFolderHandle::Create(const TFolderHandle& parent, const std::string& name, bool* made, TFsResult& why)
{
    if (made)
        *made = false;
    const int dir = static_cast<int>(parent.Native());
    if (::mkdirat(dir, name.c_str(), 0777) == 0) {
        if (made)
            *made = true;
    } else if (errno != EEXIST) {
        why = Failure(errno);
        return nullptr;
    }
    const int fd = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        // What is in the way of the folder is the reason, not its kind.
        why = Failure(errno == ENOTDIR ? EEXIST : errno);
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    // A link or a mount there would carry the copies off the medium the
    // user chose.
    if (static_cast<std::uint64_t>(st.st_dev) != parent.m_id.Device) {
        ::close(fd);
        why = Failure(EXDEV);
        return nullptr;
    }
    return TFolderRef(
        new TFolderHandle(JoinPath(parent.Path(), name), fd,
                          TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}));
}

TFolderRef TFolderHandle::CreateStaging(const TFolderRef& parent, TFsResult& why)
{
    const int dir = static_cast<int>(parent->Native());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = NextTempName(static_cast<unsigned long>(::getpid()));
        if (::mkdirat(dir, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            why = Failure(errno);
            return nullptr;
        }
        const int fd = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            why = Failure(errno);
            if (fd >= 0)
                ::close(fd);
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
            return nullptr;
        }
        auto* folder =
            new TFolderHandle(JoinPath(parent->Path(), name), fd,
                              TFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
        folder->m_removeFrom = parent;
        return TFolderRef(folder);
    }
    why = Failure(EEXIST);
    return nullptr;
}

TFolderHandle::~TFolderHandle()
{
    const int fd = static_cast<int>(m_handle);
    if (m_removeFrom) {
        // Only the copies' temporary files can be in it; a copy under way
        // when the run ended abruptly leaves one.
        if (DIR* dir = ::fdopendir(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
            while (const dirent* entry = ::readdir(dir))
                if (IsTempName(entry->d_name))
                    ::unlinkat(fd, entry->d_name, 0);
            ::closedir(dir);
        }
        ::unlinkat(static_cast<int>(m_removeFrom->Native()), FileNameOf(m_path).c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
}

TFsResult TFolderHandle::StillInPlace() const
{
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0)
        return Failure(errno);
    if (static_cast<std::uint64_t>(st.st_dev) != m_id.Device || static_cast<std::uint64_t>(st.st_ino) != m_id.Inode) {
        TFsResult result;
        result.ok = false;
        result.error = "leads to another folder now (medium removed or unmounted?)";
        return result;
    }
    return {};
}

TMountWatch::TMountWatch() : m_handle(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
{}

TMountWatch::~TMountWatch()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

bool TMountWatch::Changed()
{
    // The table signals a change once, to the next poll after it.
    struct pollfd table {
        static_cast<int>(m_handle), POLLPRI, 0
    };
    return m_handle >= 0 && ::poll(&table, 1, 0) > 0 && (table.revents & (POLLPRI | POLLERR)) != 0;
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

struct TWriteBehind::TShared {
    std::mutex Mutex;
    std::condition_variable Wake;
    bool End = false;
    bool Writing = false;
};

TWriteBehind::TWriteBehind(const std::string& folder) : m_shared(std::make_shared<TShared>())
{
    // A handle of its own: a write-back error this thread's sync is told of
    // is still reported to the final flush's handle.
    Start(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

TWriteBehind::TWriteBehind(const TFolderHandle& folder) : m_shared(std::make_shared<TShared>())
{
    // Opened anew, not duplicated: a duplicate shares the record of the
    // write-back errors seen.
    Start(::openat(static_cast<int>(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void TWriteBehind::Start(std::intptr_t handle)
{
    const int fd = static_cast<int>(handle);
    if (fd < 0)
        return;
    try {
        m_thread = StartQuietThread([shared = m_shared, fd] {
            // Often enough that the medium is rarely idle while copies are
            // made; not much more often, since each sync commits the journal
            // and rewrites a FAT stick's allocation table once. A medium
            // slower than that is synced again at once.
            constexpr auto kInterval = std::chrono::milliseconds(500);
            auto next = std::chrono::steady_clock::now() + kInterval;
            std::unique_lock lock(shared->Mutex);
            while (!shared->Wake.wait_until(lock, next, [&] { return shared->End; })) {
                next = std::chrono::steady_clock::now() + kInterval;
                shared->Writing = true;
                lock.unlock();
                ::syncfs(fd);
                lock.lock();
                shared->Writing = false;
            }
            ::close(fd);
        });
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to be had: the final flush writes everything
    }
}

TWriteBehind::~TWriteBehind()
{
    End(false);
}

void TWriteBehind::Finish()
{
    End(true);
}

void TWriteBehind::End(bool wait)
{
    if (!m_thread.joinable())
        return;
    bool writing = false;
    {
        const std::lock_guard lock(m_shared->Mutex);
        m_shared->End = true;
        writing = m_shared->Writing;
    }
    m_shared->Wake.notify_one();
    // A sync under way can take long on a slow stick; the thread then ends
    // by itself when it returns.
    if (writing && !wait)
        m_thread.detach();
    else
        m_thread.join();
}

TFileSystemFlush::TFileSystemFlush(const std::string& folder)
    : m_handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      m_openError(m_handle < 0 ? errno : 0),
      m_syncAll(FlushMethodOf(folder) == TFlushMethod::EachCopy)
{}

TFileSystemFlush::TFileSystemFlush(const TFolderHandle& folder)
    : m_handle(::openat(static_cast<int>(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      m_openError(m_handle < 0 ? errno : 0),
      m_folder(folder.Path()),
      m_syncAll(FlushMethodOf(folder.Path()) == TFlushMethod::EachCopy)
{}

TFileSystemFlush::~TFileSystemFlush()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

TFsResult TFileSystemFlush::Flush()
{
    if (const int code = InjectedFlushFailure())
        return Failure(code);
    if (m_handle < 0)
        return Failure(m_openError);
    // syncfs writes the whole file system and reports a write-back error met
    // since the folder was opened.
    if (::syncfs(static_cast<int>(m_handle)) != 0)
        return Failure(errno);
    // FUSE drivers keep their own state (FAT, bitmap) and write it when a
    // folder is synced; kernel file systems are done already.
    if (::fsync(static_cast<int>(m_handle)) != 0 && errno != EINVAL && errno != ENOSYS && errno != EROFS
        && errno != EBADF && errno != ENOTSUP)
        return Failure(errno);
    // The device a FUSE driver writes to (a loop device, an image file) is
    // flushed only by the system-wide sync; it reports no errors, which the
    // per-copy flushes have.
    if (m_syncAll)
        ::sync();
    return {};
}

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
