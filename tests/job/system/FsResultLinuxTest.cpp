/*
 * Checks that SystemFailure sorts errno values into kinds of failure while keeping each code and
 * the system's text for it.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "system/FsResult.h"

namespace {

TEST(FsResultLinux, TheSystemsCodesGiveTheirKindAndText)
{
    struct Case {
        int code;
        TFsError kind;
        const char* text;
    };
    // A used-up quota counts as lack of space, like a full disk; EFBIG, a limit on one file's
    // size, stays Other.
    const Case cases[] = {
        {ENOSPC, TFsError::NoSpace, "No space left on device"},
        {EDQUOT, TFsError::NoSpace, "Disk quota exceeded"},
        {EPERM, TFsError::Other, "Operation not permitted"},
        {EFBIG, TFsError::Other, "File too large"},
    };
    for (const auto& c : cases) {
        const TFsResult result = SystemFailure(c.code);
        EXPECT_FALSE(result.ok) << c.code;
        EXPECT_EQ(result.kind, c.kind) << c.code;
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.error, c.text);
    }
    // Takes no code, yet must read exactly as the ENOSPC case above.
    EXPECT_EQ(NoSpaceFailure().error, "No space left on device");
}

}  // namespace
