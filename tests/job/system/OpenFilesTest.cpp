/*
 * Checks that RaiseOpenFileLimit lifts the soft descriptor limit to the hard one and leaves the
 * hard one as it was. Each case runs in a child process that reports its result by exit code.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include "system/OpenFiles.h"

namespace {

struct LimitCase {
    const char* name;
    rlim_t soft, hard;
    rlim_t raised;  // the soft limit afterwards
};

const LimitCase kLimitCases[] = {
    {"soft below hard", 256, 2048, 2048},
    {"soft at hard", 512, 512, 512},
};

TEST(RaiseOpenFileLimit, SoftLimitReachesTheHardLimit)
{
    for (const LimitCase& c : kLimitCases) {
        // Lowered in a forked child: a hard limit cannot be raised again.
        const auto child = [&c] {
            const rlimit lowered{c.soft, c.hard};
            // Exit code 2 marks a limit that could not be set up, 1 a wrong result afterwards.
            if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
                ::_exit(2);
            RaiseOpenFileLimit();
            rlimit now{};
            ::getrlimit(RLIMIT_NOFILE, &now);
            ::_exit(now.rlim_cur == c.raised && now.rlim_max == c.hard ? 0 : 1);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "") << c.name;
    }
}

}  // namespace
