/*
 * Starts a Python FUSE driver on a fresh temporary folder and waits until that folder is a mount
 * point. Mount first checks for root, /dev/fuse and the Python module, and gives null with a
 * reason if one is lacking; the caller's options follow the mount point on the driver's command
 * line. The object owns both mount and child: its destructor unmounts, which lets the driver end,
 * and then reaps it.
 */
#include "FaultyMedium.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The fifth field of a mountinfo line is the mount point, compared whole; the type of file system
// does not matter. The kernel writes a space in a path as \040, so a folder with a space in its
// name would never match.
bool Mounted(const std::string& folder)
{
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point == folder)
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<FaultyMedium> FaultyMedium::Mount(const std::vector<std::string>& options, std::string& why)
{
    if (::geteuid() != 0) {
        why = "mounting a FUSE medium needs root";
        return nullptr;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why = "no usable /dev/fuse";
        return nullptr;
    }
    if (std::system("/usr/bin/python3 -c 'import fusepy' >/dev/null 2>&1") != 0) {
        why = "python3-fusepy is missing";
        return nullptr;
    }
    // From here on each early return destroys medium, whose destructor cleans up whatever has been
    // started.
    std::unique_ptr<FaultyMedium> medium(new FaultyMedium);
    medium->m_mountPoint = medium->m_dir / "mnt";
    fs::create_directory(PathOf(medium->m_mountPoint));
    std::vector<std::string> args = {"/usr/bin/python3", VANTREL_FAULTY_MEDIUM, medium->m_mountPoint};
    args.insert(args.end(), options.begin(), options.end());
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // stay unchanged until the spawn; a later insert could move the strings.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&medium->m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        why = "faulty_medium.py could not be started";
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Mounted(medium->m_mountPoint)) {
        int status = 0;
        if (::waitpid(medium->m_pid, &status, WNOHANG) == medium->m_pid) {
            // waitpid has already reaped the driver, so the destructor must neither wait for this
            // pid nor signal it.
            medium->m_pid = -1;
            why = "faulty_medium.py ended without mounting";
            return nullptr;
        }
        // Here m_pid stays set, so the destructor still ends a driver that hangs.
        if (std::chrono::steady_clock::now() > deadline) {
            why = "faulty_medium.py did not mount in time";
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return medium;
}

FaultyMedium::~FaultyMedium()
{
    // A mount that is already gone is left alone; one that is busy is detached lazily.
    if (Mounted(m_mountPoint) && std::system(("umount '" + m_mountPoint + "'").c_str()) != 0)
        std::system(("umount -l '" + m_mountPoint + "'").c_str());
    if (m_pid > 0) {
        // The driver ends with its mount; one that does not is ended.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        // With WNOHANG, 0 means the child still runs; its pid or an error ends the loop.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}
