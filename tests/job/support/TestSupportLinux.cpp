/*
 * Gives the tests files with holes, error codes, process ids, a German collation and freshly
 * mounted file systems. Mount and MountOn both lead to Make, which formats an image or a device,
 * attaches a loop device where the kind needs one and mounts the result. It records each step in
 * the TestMedium as it succeeds, and the destructor undoes what was recorded. What cannot be
 * provided here is told as a reason in why or m_missing, not thrown. The tools run through
 * Quietly, whose result is their exit status.
 */
#include "TestSupport.h"
// The parts of the test support that only Linux has: sparse files, mounted
// media, processes and errno.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <iterator>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

void WriteSparse(const std::string& path, std::int64_t size,
                 const std::vector<std::pair<std::int64_t, std::string>>& chunks)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    bool ok = true;
    // After the first failure ok stays false and the remaining chunks are skipped; a short write
    // counts as a failure too.
    for (const auto& [offset, data] : chunks)
        ok = ok && ::pwrite(fd, data.data(), data.size(), offset) == static_cast<ssize_t>(data.size());
    // Sets the final length after the chunks, so what lies behind the last one becomes a hole.
    // With size 10 MiB and 4 bytes at 4096, everything from 4100 on reads as zeros.
    ok = ok && ::ftruncate(fd, size) == 0;
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot fill " + path);
}

namespace {

// Where the range that starts at pos ends: at the next change between data
// and hole.
off_t NextBoundary(int fd, off_t pos, off_t size)
{
    const off_t data = ::lseek(fd, pos, SEEK_DATA);
    if (data < 0)
        return size;  // a hole up to the end
    if (data > pos)
        return data;
    // The end of a file counts as a hole for SEEK_HOLE, so data up to the end gives the end
    // itself.
    const off_t hole = ::lseek(fd, pos, SEEK_HOLE);
    return hole < 0 ? size : std::min(hole, size);
}

bool InHole(int fd, off_t pos)
{
    const off_t data = ::lseek(fd, pos, SEEK_DATA);
    return data < 0 || data > pos;
}

}  // namespace

// Walks both files in ranges that are wholly data or wholly hole in each, and skips a range only
// if both have a hole there. If a has data up to 8192 and b up to 12288, the range between is
// still read, so a hole equals written zeros.
bool SameContent(const std::string& a, const std::string& b)
{
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    struct stat sa {
    }, sb{};
    // Files of different length are told apart here, before any content is read.
    same = same && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_size == sb.st_size;
    const off_t size = sa.st_size;
    // Kept between calls: fresh megabytes per call cost more in page faults
    // than the comparison itself when a test compares a thousand files.
    static std::vector<char> ba(256 << 10), bb(256 << 10);
    for (off_t pos = 0; same && pos < size;) {
        const off_t end = std::min(NextBoundary(fa, pos, size), NextBoundary(fb, pos, size));
        if (!(InHole(fa, pos) && InHole(fb, pos))) {
            for (off_t at = pos; same && at < end;) {
                // A range longer than the buffer goes in pieces: 600 KiB as 256, 256 and 88.
                const size_t want = static_cast<size_t>(std::min<off_t>(end - at, static_cast<off_t>(ba.size())));
                // A short read counts as a difference, so a file that shrinks meanwhile does not
                // pass as the same.
                same = ::pread(fa, ba.data(), want, at) == static_cast<ssize_t>(want)
                    && ::pread(fb, bb.data(), want, at) == static_cast<ssize_t>(want)
                    && std::memcmp(ba.data(), bb.data(), want) == 0;
                at += static_cast<off_t>(want);
            }
        }
        pos = end;
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

bool CopiesOfHolesAreCheap()
{
    return true;
}

int ErrorCode(const std::string& failure)
{
    return failure == "exists" ? EEXIST : EIO;
}

std::string Reason(int code)
{
    return std::system_category().message(code);
}

// Builds the locale into a folder of its own, so none need be installed. LOCPATH has to be set
// before setlocale, which looks there for the locale's files.
GermanCollation::GermanCollation() : m_folder(std::make_unique<TempDir>())
{
    // The folder bears the very name that setlocale is asked for below. Because of the slash in
    // the path localedef writes there and not into the system's archive.
    const std::string built = *m_folder / "de_DE.UTF-8";
    const std::string command = "localedef -i de_DE -f UTF-8 '" + built + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(built)) {
        m_missing = "localedef or the de_DE locale source is missing (Debian package locales)";
        // m_previous is still empty here, which tells the destructor that nothing was changed.
        return;
    }
    ::setenv("LOCPATH", m_folder->Path().c_str(), 1);
    // With nullptr setlocale only tells the current name. It is kept before the next call, which
    // may overwrite the returned text.
    m_previous = std::setlocale(LC_COLLATE, nullptr);
    if (!std::setlocale(LC_COLLATE, "de_DE.UTF-8"))
        m_missing = "the locale built into " + m_folder->Path() + " does not load";
}

GermanCollation::~GermanCollation()
{
    // Only what the constructor changed: a LOCPATH of the caller's stays.
    if (m_previous.empty())
        return;
    std::setlocale(LC_COLLATE, m_previous.c_str());
    ::unsetenv("LOCPATH");
}

// The child is waited for, so not even a zombie holds its id any more. It leaves by _exit, which
// runs no exit handlers and does not write out the parent's buffered output a second time.
unsigned long EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return static_cast<unsigned long>(child);
}

// The parent serves as a running process that is not the test itself.
unsigned long LiveProcessId()
{
    return static_cast<unsigned long>(::getppid());
}

namespace {

// Runs a shell command quietly; FUSE drivers chatter on stdout.
bool Quietly(const std::string& command, std::string* output = nullptr)
{
    if (!output)
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    char buffer[256];
    output->clear();
    while (std::fgets(buffer, sizeof buffer, pipe))
        *output += buffer;
    // losetup prints "/dev/loop3" and a newline; without the trimming the newline would end up
    // inside the later commands and paths.
    while (!output->empty() && output->back() == '\n')
        output->pop_back();
    return ::pclose(pipe) == 0;
}

// The shell looks the tool up without running it.
bool Have(const std::string& tool)
{
    return Quietly("command -v " + tool);
}

}  // namespace

const char* TestMedium::Name(Kind kind)
{
    switch (kind) {
    case Tmpfs: return "tmpfs";
    case ReadOnlyTmpfs: return "read-only tmpfs";
    case Exfat: return "exFAT";
    case ReadOnlyExfat: return "read-only exFAT";
    case Fat32: return "FAT32";
    case Ext4: return "ext4";
    case Ext4FailingWrites: return "failing ext4";
    case Ntfs: return "NTFS";
    }
    return "?";
}

// The empty device makes Make create an image of the given size, and -1 means no owner. The label
// is used for the exFAT kinds only.
std::unique_ptr<TestMedium> TestMedium::Mount(Kind kind, int megabytes, std::string& why, const std::string& label)
{
    return Make(kind, {}, megabytes, why, label, -1);
}

// Formats the device, so its earlier content is lost. The size is the device's own, hence the 0
// for megabytes.
std::unique_ptr<TestMedium> TestMedium::MountOn(const std::string& device, Kind kind, std::string& why, int owner)
{
    if (kind != Exfat && kind != Fat32 && kind != Ntfs && kind != Ext4) {
        why = std::string("a ") + Name(kind) + " medium is not made on a device";
        return nullptr;
    }
    return Make(kind, device, 0, why, {}, owner);
}

std::unique_ptr<TestMedium> TestMedium::Make(Kind kind, const std::string& device, int megabytes, std::string& why,
                                             const std::string& label, int owner)
{
    if (::geteuid() != 0) {
        why = std::string("mounting a ") + Name(kind) + " medium needs root";
        return nullptr;
    }
    const bool fuse = kind == Exfat || kind == ReadOnlyExfat || kind == Fat32 || kind == Ntfs;
    if (fuse && ::access("/dev/fuse", R_OK | W_OK) != 0) {
        why = "no usable /dev/fuse for the FUSE driver";
        return nullptr;
    }
    // From here on every early return destroys medium, and its destructor releases the loop device
    // and the backing recorded so far.
    std::unique_ptr<TestMedium> medium(new TestMedium);
    medium->m_mountPoint = medium->m_dir / "mnt";
    medium->m_image = device.empty() ? medium->m_dir / "image" : device;
    // A reference, so the new path the failing ext4 sets below reaches both m_image and
    // formatOnLoop.
    std::string& image = medium->m_image;
    ::mkdir(medium->m_mountPoint.c_str(), 0755);
    if (owner >= 0)
        ::chmod(medium->m_dir.Path().c_str(), 0755);  // owner reaches the mount point whatever the umask
    const std::string size = std::to_string(megabytes) + "M";
    const std::string at = " '" + medium->m_mountPoint + "'";
    // The FUSE drivers' options for a medium of owner's.
    const std::string owned =
        owner < 0 ? std::string() : "uid=" + std::to_string(owner) + ",gid=" + std::to_string(owner);
    // A formatted image (or the device given) on a loop device of its own.
    const auto formatOnLoop = [&](const std::string& mkfs) {
        // The image is formatted before it is attached, so mkfs does not write through the loop
        // device. losetup picks a free device and prints its name, which the mount and the
        // destructor need.
        if ((!device.empty() || Quietly("truncate -s " + size + " '" + image + "'"))
            && Quietly(mkfs + " '" + image + "'")
            && Quietly("losetup -f --show '" + image + "'", &medium->m_loopDevice)) {
            medium->m_loopImage = image;
            return true;
        }
        why = std::string("no loop device for the ") + Name(kind) + " image";
        return false;
    };
    switch (kind) {
    case Tmpfs:
    case ReadOnlyTmpfs:
        medium->m_mounted = Quietly("mount -t tmpfs -o " + std::string(kind == ReadOnlyTmpfs ? "ro," : "")
                                    + "size=" + size + " vantrel-test" + at);
        break;
    case Exfat:
    case ReadOnlyExfat: {
        if (!Have("mkfs.exfat") || !Have("mount.exfat-fuse") || !Have("losetup")) {
            why = "exfatprogs, exfat-fuse or losetup is missing";
            return nullptr;
        }
        // exfat-fuse run by root wants a block device.
        if (!formatOnLoop("mkfs.exfat -c 32K" + (label.empty() ? std::string() : " -L '" + label + "'")))
            return nullptr;
        // No owner is lost for the read-only kind: MountOn refuses it and Mount passes none.
        std::string options = kind == ReadOnlyExfat ? "ro" : owned;
        medium->m_mounted = Quietly("mount.exfat-fuse " + (options.empty() ? std::string() : "-o " + options + " ")
                                    + medium->m_loopDevice + at);
        break;
    }
    case Fat32:
        if (!Have("mkfs.fat") || !Have("fusefat")) {
            why = "dosfstools or fusefat is missing";
            return nullptr;
        }
        // On an image of its own, fusefat reads the image; a device given
        // it reads through a loop device, as a stick's. It lets owner in
        // only with allow_other, which the other drivers add themselves.
        if (device.empty()) {
            // No loop device is involved here, so BytesWrittenToDevice returns -1 for such a
            // medium.
            medium->m_mounted = Quietly("truncate -s " + size + " '" + image + "' && mkfs.fat -F 32 '" + image + "'")
                && Quietly("fusefat '" + image + "'" + at + " -o rw+");
        } else {
            // For owner 1000 the options become rw+,allow_other,uid=1000,gid=1000.
            medium->m_mounted = formatOnLoop("mkfs.fat -F 32")
                && Quietly("fusefat " + medium->m_loopDevice + at + " -o rw+"
                           + (owned.empty() ? std::string() : ",allow_other," + owned));
        }
        break;
    case Ntfs:
        if (!Have("mkntfs") || !Have("ntfs-3g") || !Have("losetup")) {
            why = "ntfs-3g or losetup is missing";
            return nullptr;
        }
        // Through FUSE on a block device, as exFAT: the same mount type.
        if (!formatOnLoop("mkntfs -F -Q"))
            return nullptr;
        medium->m_mounted =
            Quietly("ntfs-3g " + (owned.empty() ? std::string() : "-o " + owned + " ") + medium->m_loopDevice + at);
        break;
    case Ext4:
    case Ext4FailingWrites:
        if (!Have("mkfs.ext4") || !Have("losetup")) {
            why = "e2fsprogs or losetup is missing";
            return nullptr;
        }
        // The image claims four times the space of the tmpfs it lies on: 64 megabytes on 16. ext4
        // still sees free blocks when the tmpfs is full, and writes to the device then fail.
        if (kind == Ext4FailingWrites) {
            medium->m_backing = medium->m_dir / "backing";
            ::mkdir(medium->m_backing.c_str(), 0755);
            // Needs at least 4 megabytes: less would divide to 0, which tmpfs takes as no limit.
            if (!Quietly("mount -t tmpfs -o size=" + std::to_string(megabytes / 4) + "M vantrel-test '"
                         + medium->m_backing + "'")) {
                // Nothing was mounted there, so the destructor must not try to unmount it.
                medium->m_backing.clear();
                why = "mounting the tmpfs under the failing ext4 image failed";
                return nullptr;
            }
            image = medium->m_backing + "/image";
        }
        // The loop device's counters tell what was written.
        if (!formatOnLoop("mkfs.ext4 -q -F"))
            return nullptr;
        medium->m_mounted = Quietly("mount -t ext4 " + medium->m_loopDevice + at);
        break;
    }
    if (!medium->m_mounted) {
        why = std::string("mounting the ") + Name(kind) + " medium failed";
        return nullptr;
    }
    return medium;
}

// Returns -1 without a loop device or when the counter cannot be read. The counter keeps growing,
// so the difference of two readings tells what was written between them; data still in the page
// cache is not in it yet.
std::int64_t TestMedium::BytesWrittenToDevice() const
{
    if (m_loopDevice.empty())
        return -1;
    // The seventh field counts the 512-byte sectors written to the device.
    std::ifstream stat("/sys/block/" + m_loopDevice.substr(m_loopDevice.rfind('/') + 1) + "/stat");
    std::int64_t field = 0;
    // Each pass overwrites field, which leaves the seventh: 2048 sectors there give 1048576 bytes.
    for (int i = 0; i < 7 && (stat >> field); ++i) {}
    return stat ? field * 512 : -1;
}

// Asks the tmpfs under the image, since ext4's own free space does not show that its device has
// run full. False for the kinds without a backing.
bool TestMedium::DeviceFull() const
{
    struct statvfs backing {};
    return !m_backing.empty() && ::statvfs(m_backing.c_str(), &backing) == 0 && backing.f_bavail == 0;
}

// A FUSE driver can still be running when umount returns. It is found by the mount point among its
// arguments; a kernel file system has no such process, so the first scan ends the wait.
bool TestMedium::WaitForDriver() const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        bool running = false;
        for (const auto& process : fs::directory_iterator("/proc")) {
            // Entries that are no process, or whose process has just ended, give an empty text and
            // match nothing.
            std::ifstream cmdline(process.path() / "cmdline", std::ios::binary);
            const std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
            // Arguments in cmdline end with a zero byte. Searching for it as well keeps a path
            // ending in /mnt from matching one ending in /mnt2.
            running = running || args.find(m_mountPoint + '\0') != std::string::npos;
        }
        if (!running)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// May be called again after a failure: m_mounted stays true if umount failed, and once it is false
// only the wait is repeated.
bool TestMedium::Unmount(std::string& why)
{
    if (m_mounted && !Quietly("umount '" + m_mountPoint + "'")) {
        why = "umount " + m_mountPoint + " failed";
        return false;
    }
    m_mounted = false;
    if (!WaitForDriver()) {
        why = "the driver of " + m_mountPoint + " did not end";
        return false;
    }
    return true;
}

// Detaches the mount point at once even while files on it are open, and does not wait for the
// driver.
void TestMedium::UnmountLazily()
{
    if (m_mounted && Quietly("umount -l '" + m_mountPoint + "'"))
        m_mounted = false;
}

// Compares the file the kernel names for the loop device with the one attached by Make, because
// the number alone does not prove that it is still the same attachment.
bool TestMedium::LoopAttached() const
{
    std::ifstream backing("/sys/block/" + m_loopDevice.substr(m_loopDevice.rfind('/') + 1) + "/loop/backing_file");
    std::string file;
    return !m_loopDevice.empty() && std::getline(backing, file) && fs::path(file) == fs::path(m_loopImage);
}

// Asks the kernel, as m_mounted does not notice an unmount done from outside.
bool TestMedium::Mounted() const
{
    // The fifth field of each line is the mount point, its blanks as \040.
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && (fields >> field); ++i) {}
        if (field == m_mountPoint)
            return true;
    }
    return false;
}

// Releases from the top down: the file system keeps the loop device busy, and the loop device
// keeps the image on the backing tmpfs open. The lazy umount is for a mount still in use.
TestMedium::~TestMedium()
{
    if (m_mounted && Mounted() && !Quietly("umount '" + m_mountPoint + "'"))
        Quietly("umount -l '" + m_mountPoint + "'");
    // Detached by someone else, its number may be another test's device by now.
    if (LoopAttached())
        Quietly("losetup -d " + m_loopDevice);
    if (!m_backing.empty() && !Quietly("umount '" + m_backing + "'"))
        Quietly("umount -l '" + m_backing + "'");
}
