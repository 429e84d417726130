/*
 * Looks up the mount that a device number belongs to in the kernel's mount table, read as text,
 * and tells when that table changes. Each lookup reads the table afresh, while the watch keeps one
 * descriptor open for its whole life and only polls it.
 */
#include "system/MountTable.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const char* const kMountInfo = "/proc/self/mountinfo";

}  // namespace

std::vector<TMount> ReadMountTable()
{
    // The older table stands in where this process's is missing.
    for (const char* path : {kMountInfo, "/proc/mounts"}) {
        std::ifstream file(path);
        if (!file)
            continue;
        std::ostringstream text;
        text << file.rdbuf();
        return ParseMountTable(text.str());
    }
    return {};
}

std::optional<TMount> MountOfDevice(std::uint64_t device)
{
    // mountinfo writes a device as decimal major:minor, so 2049 (0x801) is looked for as 8:1.
    const std::string numbers =
        std::to_string(major(static_cast<dev_t>(device))) + ":" + std::to_string(minor(static_cast<dev_t>(device)));
    for (TMount& mount : ReadMountTable()) {
        if (mount.Device == numbers)
            return std::move(mount);
    }
    return std::nullopt;
}

TMountWatch::TMountWatch() : m_handle(::open(kMountInfo, O_RDONLY | O_CLOEXEC))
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
    // The timeout of 0 makes poll return at once; after a failed open the answer is false.
    return m_handle >= 0 && ::poll(&table, 1, 0) > 0 && (table.revents & (POLLPRI | POLLERR)) != 0;
}
