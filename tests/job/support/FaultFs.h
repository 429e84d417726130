#pragma once
// A FUSE file system of the tests' own (faultfs.py) over a folder of its
// own, mounted for one test: it holds or fails reads, closes and fsyncs, and
// tells statfs lies, while the test switches the faults on and off.

#include <memory>
#include <string>

#include "TestSupport.h"

class FaultFs {
public:
    // What the driver does with a file removed while it is open: keeps it
    // under a hidden name until its last close (libfuse's way), or removes
    // it at once.
    enum class OpenRemoval { Hidden, AtOnce };
    // Null with why set when this machine cannot mount it (no root, no
    // /dev/fuse, no python3-fusepy); the test then skips with that reason.
    static std::unique_ptr<FaultFs> Mount(std::string& why, OpenRemoval removal = OpenRemoval::Hidden);
    ~FaultFs();  // lets every held call go and unmounts
    FaultFs(const FaultFs&) = delete;
    FaultFs& operator=(const FaultFs&) = delete;

    const std::string& Path() const { return m_mountPoint; }
    std::string operator/(const std::string& name) const { return m_mountPoint + "/" + name; }

    // "hold-read", "hold-fsync", "hold-fsyncdir", "hold-all", "fail-read", "fail-fsync",
    // "fail-close", "eperm-write", "slow-remove", "no-size", "huge-size": see faultfs.py.
    void Set(const std::string& fault, bool on);
    // "eperm-unlink" for the file of that name: see faultfs.py.
    void SetFor(const std::string& fault, const std::string& name);
    // Whether a call is held now: "read-held", "fsync-held", "fsyncdir-held",
    // "all-held".
    bool Holding(const std::string& marker) const;
    int Fsyncs() const;

private:
    FaultFs() = default;
    TempDir m_dir;
    std::string m_mountPoint;
    std::string m_control;
    int m_pid = -1;
};
