#pragma once
// The system's table of mounted file systems, read in one place for every
// caller (the run, the read-back, the window's drive list), and a watch that
// tells when it changes. Windows has no such table: it reads as empty there,
// and never changes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One mounted file system, as the table writes it; paths unescaped.
struct TMount {
    std::string Device;      // "major:minor"; empty in the older table's format
    std::string Root;        // the folder of the file system mounted here; empty likewise
    std::string MountPoint;  // where it is mounted
    std::string Type;        // "ext4", "vfat", "fuseblk", "fuse.fusefat", ...
    std::string Source;      // the device or what stands for it ("/dev/sdb1", "tmpfs")
};

// The mounts of a table's text, in its order (a later mount on a point hides
// an earlier one): this process's table ("id parent major:minor root point
// options ... - type source ...") or the older one of /proc/mounts ("source
// point type options ..."). A line of neither form is passed over.
std::vector<TMount> ParseMountTable(const std::string& table);

// This process's mounts, read now; empty where the system tells none.
std::vector<TMount> ReadMountTable();

// The mount of the file system with device number device (a stat's st_dev);
// none where the table does not have it.
std::optional<TMount> MountOfDevice(std::uint64_t device);

// Tells cheaply whether mounts have come or gone since the last look, so a
// look at a path need be taken only then. On Linux the mount table says so;
// elsewhere it never does, and a look is taken now and then.
class TMountWatch {
public:
    TMountWatch();
    ~TMountWatch();
    TMountWatch(const TMountWatch&) = delete;
    TMountWatch& operator=(const TMountWatch&) = delete;
    // Whether the mounts changed since the last call (or since the watch was made).
    bool Changed();
    // What an event loop may wait on for a change: a descriptor that reports
    // one as urgent data (POLLPRI) and as an error; -1 where there is none.
    // Whoever waits on it this way takes the change; Changed() then sees none.
    std::intptr_t Handle() const { return m_handle; }

private:
    std::intptr_t m_handle;
};
