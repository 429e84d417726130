#pragma once
// The medium of faulty_medium.py, a FUSE file system of the tests' own,
// mounted for one test and unmounted with it: a medium that loses data or
// changes a byte when read, or (--device) a stick's raw device for a loop
// device.

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "TestSupport.h"

class FaultyMedium {
public:
    // Started with faulty_medium.py's options; null with why set when this
    // machine cannot mount it.
    static std::unique_ptr<FaultyMedium> Mount(const std::vector<std::string>& options, std::string& why);
    ~FaultyMedium();
    FaultyMedium(const FaultyMedium&) = delete;
    FaultyMedium& operator=(const FaultyMedium&) = delete;
    const std::string& Path() const { return m_mountPoint; }

private:
    FaultyMedium() = default;
    TempDir m_dir;
    std::string m_mountPoint;
    pid_t m_pid = -1;
};
