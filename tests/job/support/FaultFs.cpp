/*
 * Runs a Python FUSE driver in a child process over a temporary folder and steers it through files
 * in a control folder. Mount checks what the machine offers, starts the driver and hands out the
 * object only when the mount table lists it. From then on, Set and SetFor write or remove control
 * files, while Holding and Fsyncs look for the driver's answers in the same folder. The destructor
 * undoes this in order: release held calls, unmount, reap the child.
 */
#include "FaultFs.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kPython = "/usr/bin/python3";

// The spaces around the path keep /x/mnt from matching /x/mnt2, and the type keeps a different
// file system mounted there from counting.
bool MountedAt(const std::string& mountPoint)
{
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        if (line.find(" " + mountPoint + " ") != std::string::npos
            && line.find("fuse.vantrelfault") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<FaultFs> FaultFs::Mount(std::string& why, OpenRemoval removal)
{
    if (::geteuid() != 0) {
        why = "mounting the tests' FUSE file system needs root";
        return nullptr;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why = "no usable /dev/fuse";
        return nullptr;
    }
    if (std::system((std::string(kPython) + " -c 'import fusepy' >/dev/null 2>&1").c_str()) != 0) {
        why = "python3-fusepy is missing";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<FaultFs> fs(new FaultFs);
    const std::string backing = fs->m_dir / "backing";
    fs->m_mountPoint = fs->m_dir / "mnt";
    fs->m_control = fs->m_dir / "control";
    for (const auto& folder : {backing, fs->m_mountPoint, fs->m_control})
        ::mkdir(folder.c_str(), 0755);
    const pid_t child = ::fork();
    if (child < 0) {
        why = "fork failed";
        return nullptr;
    }
    if (child == 0) {
        // The driver's output goes to /dev/null and does not mix with the test's own.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(kPython, kPython, VANTREL_FAULTFS, backing.c_str(), fs->m_mountPoint.c_str(), fs->m_control.c_str(),
                removal == OpenRemoval::AtOnce ? "hard-remove" : static_cast<char*>(nullptr),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    fs->m_pid = child;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // fork returns long before the driver has mounted. A test that went on at once would work in
    // the plain folder below the mount point, where no fault takes effect.
    while (!MountedAt(fs->m_mountPoint)) {
        if (std::chrono::steady_clock::now() > deadline || ::waitpid(child, nullptr, WNOHANG) == child) {
            why = "faultfs.py did not mount";
            fs->m_pid = -1;
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs;
}

FaultFs::~FaultFs()
{
    // Held calls go first: while one is pending, the mount stays busy and the plain unmount below
    // would fail.
    for (const char* fault : {"hold-read", "hold-fsync", "hold-fsyncdir", "hold-all"})
        Set(fault, false);
    if (m_pid > 0) {
        // If the mount is still busy, the lazy unmount takes it out of the tree at once and lets
        // its remaining users finish later.
        if (::umount2(m_mountPoint.c_str(), 0) != 0)
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
        // Unmounted, the driver ends by itself; one that does not is ended.
        for (int i = 0; i < 250 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (::kill(m_pid, SIGKILL) == 0)
            ::waitpid(m_pid, nullptr, 0);
    }
}

void FaultFs::Set(const std::string& fault, bool on)
{
    // A fault is on while a file of its name exists. The result of unlink is ignored, so switching
    // off a fault that was never on does nothing, which the destructor relies on.
    const std::string path = m_control + "/" + fault;
    if (on)
        WriteFile(path, "");
    else
        ::unlink(path.c_str());
}

void FaultFs::SetFor(const std::string& fault, const std::string& name)
{
    // The control file's content names the one file the fault applies to.
    WriteFile(m_control + "/" + fault, name);
}

bool FaultFs::Holding(const std::string& marker) const
{
    return ::access((m_control + "/" + marker).c_str(), F_OK) == 0;
}

int FaultFs::Fsyncs() const
{
    std::ifstream count(m_control + "/fsyncs");
    int fsyncs = 0;
    // Without a readable count the extraction fails and the result stays 0.
    count >> fsyncs;
    return fsyncs;
}
