#include "system/MountTable.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

TMountWatch::TMountWatch() : m_handle(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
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
    return m_handle >= 0 && ::poll(&table, 1, 0) > 0 && (table.revents & (POLLPRI | POLLERR)) != 0;
}
