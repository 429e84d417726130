#include "system/OpenFiles.h"

#include <sys/resource.h>

void RaiseOpenFileLimit()
{
    // The soft limit is often 1,024 while the hard limit allows far more;
    // only the soft one needs raising, and that needs no rights.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}
