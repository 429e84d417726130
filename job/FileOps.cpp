#include "FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Paths.h"

namespace {

FsResult Failure(int code)
{
    return FsResult{false, std::system_category().message(code), code, false};
}

class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Close(); }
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
    return code == EXDEV || code == ENOSYS || code == EOPNOTSUPP || code == ENOTSUP
        || code == EINVAL || code == EPERM || code == ETXTBSY || code == EBADF;
}

// Copies length bytes at offset to the same offset of out. Returns 0 or errno.
// Stops early, without error, when the source turns out shorter.
int CopyRange(int in, int out, off_t offset, off_t length)
{
    loff_t inPos = offset;
    loff_t outPos = offset;
    bool kernel = true;
    std::vector<char> buffer;
    while (length > 0) {
        if (kernel) {
            const ssize_t n = ::copy_file_range(in, &inPos, out, &outPos,
                                                static_cast<size_t>(length), 0);
            if (n > 0) {
                length -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // 0 is the end of the source, or a file system that copies
            // nothing this way; the plain loop below tells which.
            if (n < 0 && !KernelCopyRefused(errno))
                return errno;
            kernel = false;
            continue;
        }
        if (buffer.empty())
            buffer.resize(256 * 1024);
        const size_t want = static_cast<size_t>(std::min<off_t>(length, static_cast<off_t>(buffer.size())));
        const ssize_t got = ::pread(in, buffer.data(), want, inPos);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        inPos += got;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(out, buffer.data() + done, static_cast<size_t>(got - done), outPos);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
            outPos += put;
        }
        length -= got;
    }
    return 0;
}

// Copies the first size bytes of in to out. Returns 0 or errno.
int CopyContent(int in, int out, const struct stat& st)
{
    const off_t size = st.st_size;
    // Fewer allocated blocks than bytes: the source has holes. Copy only its
    // data and let the holes stay holes, as cp does; a mostly empty disk
    // image must not turn into gigabytes of written zeros.
    const bool sparse = static_cast<off_t>(st.st_blocks) * 512 < size;
    if (!sparse)
        return CopyRange(in, out, 0, size);

    off_t pos = 0;
    while (pos < size) {
        const off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)  // only a hole is left
                break;
            return CopyRange(in, out, pos, size - pos);  // no hole search here
        }
        if (data >= size)
            break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        if (const int rc = CopyRange(in, out, data, hole - data))
            return rc;
        pos = hole;
    }
    while (::ftruncate(out, size) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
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

// Gives the unnamed file open at fd a hidden name in folder. Returns that
// name, or the empty text with errno set.
std::string LinkUnderHiddenName(int fd, const std::string& folder)
{
    static unsigned counter = 0;
    const std::string prefix = ".vantrel-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = JoinPath(folder, prefix + std::to_string(++counter));
        if (::linkat(AT_FDCWD, ProcPathOf(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

}  // namespace

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FsResult CreateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return {};
    const int code = errno;
    if (code == EEXIST && IsFolder(path))
        return {};
    return Failure(code);
}

FsResult CopyFileReplacing(const std::string& source, const std::string& target,
                           const ReplaceCheck& mayReplace)
{
    // O_NONBLOCK keeps a source that has turned into a FIFO from blocking.
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.Get() < 0)
        return Failure(errno);
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0)
        return Failure(errno);
    // The source may have been replaced since it was measured; only a regular
    // file has content to copy.
    if (!S_ISREG(st.st_mode))
        return Failure(EINVAL);

    // The copy is written as a file without a name in the target folder and
    // gets the target's name only when complete, so a failure never leaves a
    // partial file there nor damages the file it was to replace. Where the
    // file system has no unnamed files, a hidden name stands in for it.
    const std::string folder = FolderOf(target);
    std::string named;  // the hidden name while the copy has one
    int fd = -1;
    if (ProcFdAvailable()) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
            return Failure(errno);
    }
    if (fd < 0) {
        named = JoinPath(folder, ".vantrel-XXXXXX");
        fd = ::mkostemp(named.data(), O_CLOEXEC);
        if (fd < 0)
            return Failure(errno);
    }
    UniqueFd out(fd);
    auto fail = [&](int code) {
        out.Close();
        if (!named.empty())
            ::unlink(named.c_str());
        return Failure(code);
    };

    if (const int rc = CopyContent(in.Get(), out.Get(), st))
        return fail(rc);
    static const uid_t ourUser = ::geteuid();
    static const gid_t ourGroup = ::getegid();
    mode_t mode = st.st_mode & 07777;
    // Set-id bits belong to the source's owner; the copy is ours.
    if (st.st_uid != ourUser)
        mode &= ~S_ISUID;
    if (st.st_gid != ourGroup)
        mode &= ~S_ISGID;
    if (::fchmod(out.Get(), mode) != 0)
        return fail(errno);
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (::futimens(out.Get(), times) != 0)
        return fail(errno);

    // A free target name needs no look at the target; only a name that is
    // taken already is asked about before it is replaced.
    const auto keepExisting = [&] {
        struct stat existing {};
        return mayReplace && ::stat(target.c_str(), &existing) == 0
            && !mayReplace(TFileId{static_cast<std::uint64_t>(existing.st_dev),
                                   static_cast<std::uint64_t>(existing.st_ino)});
    };
    const auto refuse = [&] {
        FsResult result = fail(EEXIST);
        result.error.clear();
        result.code = 0;
        result.refused = true;
        return result;
    };
    if (named.empty()) {
        // Only local file systems have unnamed files, and they report write
        // errors at the write, not at the close.
        if (::linkat(AT_FDCWD, ProcPathOf(out.Get()).c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        if (errno != EEXIST)
            return fail(errno);
        if (keepExisting())
            return refuse();
        named = LinkUnderHiddenName(out.Get(), folder);
        if (named.empty())
            return fail(errno);
        out.Close();
    } else {
        if (out.Close() != 0)
            return fail(errno);
        if (::renameat2(AT_FDCWD, named.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return {};
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
            return fail(errno);
        if (keepExisting())
            return refuse();
    }
    if (::rename(named.c_str(), target.c_str()) != 0)
        return fail(errno);
    return {};
}
