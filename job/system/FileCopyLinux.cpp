#include "system/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "system/Leftovers.h"
#include "system/LeftoversLinux.h"
#include "system/Paths.h"

namespace {

// Outcomes of the copy loops besides an errno.
constexpr int kSourceChanged = -1;
constexpr int kStopped = -2;

TFsResult Failure(int code)
{
    if (code == kSourceChanged)
        return TFsResult::Changed();
    if (code == kStopped)
        return TFsResult::Stopped();
    return SystemFailure(static_cast<int>(code));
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

// Reads the source's first byte and forgets it (the next read finds it in
// the cache); 0 or an errno.
int FirstRead(int fd)
{
    char first;
    while (::pread(fd, &first, 1, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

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
        if (fd >= 0 && !LockedAsInUse(fd)) {
            ::close(fd);
            continue;
        }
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

}  // namespace

namespace {

// CopyFileReplacing, which sets temp while the copy has a temporary name.
struct TTempName {
    int Dir = AT_FDCWD;  // the folder it is in
    std::string Name;
};
TFsResult CopyUnderTempName(const std::string& source, const std::string& target, const TCopyRequest& request,
                            TTempName& temp);

// Whether request's check says a copy may not replace the file existing.
bool MayNotReplace(const struct stat& existing, const TCopyRequest& request)
{
    return request.mayReplace
        && !request.mayReplace(
            TFileId{static_cast<std::uint64_t>(existing.st_dev), static_cast<std::uint64_t>(existing.st_ino)});
}

// Whether a file stands under name in to that request's check says a copy
// may not replace; false where there is none or no check.
bool MayNotReplace(const TAt& to, const std::string& name, const TCopyRequest& request)
{
    struct stat existing {};
    return request.mayReplace && ::fstatat(to.Dir, name.c_str(), &existing, 0) == 0 && MayNotReplace(existing, request);
}

// Moves the file name in folder, if there is one, into aside's staging
// folder under a temporary name; ok when there is none.
TFsResult MoveAside(const TAt& folder, const std::string& name, TStagedCopy& aside)
{
    const TFolderRef staging = aside.Folder();
    if (!staging)
        return TFsResult::Stopped();  // the run it was for has ended
    aside.Drop();
    // A name of this process's own, in a staging folder of this run.
    const std::string temp = NextTempName(static_cast<unsigned long>(::getpid()));
    if (::renameat(folder.Dir, name.c_str(), static_cast<int>(staging->Native()), temp.c_str()) != 0)
        return errno == ENOENT ? TFsResult() : Failure(errno);
    aside.Keep(staging, temp, 0, 0);
    return {};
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
        struct stat existing {};
        const bool taken = !request.targetFolderNew && (request.mayReplace || request.setAside)
            && ::fstatat(to.Dir, name.c_str(), &existing, 0) == 0;
        if (taken && MayNotReplace(existing, request)) {
            fail(EEXIST);  // takes the copy away
            return TFsResult::Refused();
        }
        if (taken && request.setAside) {
            if (const TFsResult moved = MoveAside(to, name, *request.setAside); !moved.ok) {
                ::unlinkat(from.Dir, named.c_str(), 0);
                return moved;
            }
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
    if (stage)
        stage->Drop();
    // A source that stopped answering (a share gone away) holds the copy
    // here, before it takes the writer lock or makes a file on the medium:
    // a stop then leaves nothing of it behind.
    if (const int rc = FirstRead(in.Get()))
        return Failure(rc);
    const TFolderRef staging = stage ? stage->Folder() : nullptr;
    if (stage && !staging)
        return TFsResult::Stopped();  // the run it was for has ended
    const TAt to = AtOf(request.folder, FolderOf(target));
    const std::string targetName = request.folder ? FileNameOf(target) : target;
    const TAt at = stage ? AtOf(staging.get(), {}) : to;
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
    // The lock that keeps other runs from taking a temporary for a leftover
    // lasts until the copy has its name: the copy is closed before that.
    TUniqueFd inUse(named.empty() || stage ? -1 : ::dup(fd));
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
        stage->Keep(staging, std::exchange(named, {}), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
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
        // Locked before it has a name, and closed only once it has its own:
        // a temporary name is no leftover while its copy is open.
        ::flock(out.Get(), LOCK_EX | LOCK_NB);
        named = LinkUnderTempName(out.Get(), to, memo);
        if (named.empty())
            return fail(errno);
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
    const TFolderRef staging = std::exchange(staged.m_holding, nullptr);
    const TAt from = AtOf(staging.get(), {});
    const TAt to = AtOf(request.folder, FolderOf(target));
    const std::string named = std::exchange(staged.m_name, {});
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[1].tv_sec = static_cast<time_t>(staged.m_seconds);
    times[1].tv_nsec = static_cast<long>(staged.m_nanoseconds);
    return PlaceNamed(from, named, to, request.folder ? FileNameOf(target) : target, times, request);
}

TFsResult SetAside(const TFolderHandle& folder, const std::string& name, TStagedCopy& aside)
{
    return MoveAside(AtOf(&folder, folder.Path()), name, aside);
}

void TStagedCopy::Drop()
{
    if (m_name.empty())
        return;
    ::unlinkat(static_cast<int>(m_holding->Native()), m_name.c_str(), 0);
    m_name.clear();
    m_holding.reset();
}
