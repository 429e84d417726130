#include "system/FuseMediaLinux.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include <dirent.h>
#include <unistd.h>

bool IsDeviceOrImage(const struct stat& st)
{
    return S_ISBLK(st.st_mode) || S_ISREG(st.st_mode);
}

namespace {

// The files process pid holds open, as /proc/PID/fd/N, where one of them is
// /dev/fuse; none where it serves no FUSE mount or hides its files. The look
// touches nothing of the process's memory, which a process stuck on a hung
// file system may hold.
std::optional<std::vector<std::string>> FilesOfFuseServer(const std::string& pid)
{
    const std::string fds = "/proc/" + pid + "/fd/";
    DIR* const held = ::opendir(fds.c_str());
    if (!held)
        return std::nullopt;
    bool servesFuse = false;
    std::vector<std::string> files;
    while (const dirent* fd = ::readdir(held)) {
        if (fd->d_name[0] == '.')
            continue;
        const std::string link = fds + fd->d_name;
        char target[16];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        if (std::string_view(target, static_cast<std::size_t>(std::max<ssize_t>(length, 0))) == "/dev/fuse")
            servesFuse = true;
        else
            files.push_back(link);
    }
    ::closedir(held);
    if (!servesFuse)
        return std::nullopt;
    return files;
}

// Whether process pid was started with mountPoint among its arguments.
bool GivenMountPoint(const std::string& pid, const std::string& mountPoint)
{
    std::ifstream cmdline("/proc/" + pid + "/cmdline", std::ios::binary);
    for (std::string arg; std::getline(cmdline, arg, '\0');) {
        while (arg.size() > 1 && arg.back() == '/')
            arg.pop_back();
        if (arg == mountPoint)
            return true;
    }
    return false;
}

// The devices and images that the driver of the FUSE mount at mountPoint
// holds open: its processes serve /dev/fuse and were given the mount point.
// None where no such process shows its files (another user's driver).
std::optional<std::vector<std::string>> FilesOfDriver(const std::string& mountPoint)
{
    DIR* const processes = ::opendir("/proc");
    if (!processes)
        return std::nullopt;
    std::optional<std::vector<std::string>> media;
    while (const dirent* process = ::readdir(processes)) {
        const std::string pid = process->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::optional<std::vector<std::string>> files = FilesOfFuseServer(pid);
        if (!files || !GivenMountPoint(pid, mountPoint))
            continue;
        if (!media)
            media.emplace();
        for (const std::string& file : *files) {
            struct stat st {};
            if (::stat(file.c_str(), &st) == 0 && IsDeviceOrImage(st))
                media->push_back(file);
        }
    }
    ::closedir(processes);
    return media;
}

}  // namespace

std::optional<std::vector<std::string>> MediaOfFuseMount(const TMount& mount)
{
    // The mount table names the device (exfat-fuse, ntfs-3g), or else the
    // driver's open files tell it (fusefat names itself there).
    struct stat source {};
    if (mount.Source.starts_with('/') && ::stat(mount.Source.c_str(), &source) == 0 && IsDeviceOrImage(source))
        return std::vector<std::string>{mount.Source};
    return FilesOfDriver(mount.MountPoint);
}
