#include <gtest/gtest.h>

#include <windows.h>

#include "system/FsResult.h"
#include "system/Win32Text.h"

namespace {

TEST(FsResultWin, TheSystemsCodesGiveTheirKind)
{
    struct Case {
        DWORD code;
        TFsError kind;
    };
    const Case cases[] = {
        {ERROR_DISK_FULL, TFsError::NoSpace},
        {ERROR_HANDLE_DISK_FULL, TFsError::NoSpace},
        {ERROR_ACCESS_DENIED, TFsError::Other},
        {ERROR_OUT_OF_PAPER, TFsError::Other},  // 28, errno's ENOSPC: no printer here
    };
    for (const auto& c : cases) {
        const TFsResult result = SystemFailure(static_cast<int>(c.code));
        EXPECT_FALSE(result.ok) << c.code;
        EXPECT_EQ(result.kind, c.kind) << c.code;
        EXPECT_EQ(result.error, WinErrorText(c.code)) << c.code;
    }
}

// A copy refused on a full medium reads as the full medium in Windows' own
// words, and counts as one, so the run retries it alone.
TEST(FsResultWin, AFullMediumIsToldInWindowsWords)
{
    const TFsResult denied = SystemFailure(static_cast<int>(ERROR_ACCESS_DENIED));
    const TFsResult full = NoSpaceWhereFull(denied, 10, 100);
    EXPECT_TRUE(OutOfSpace(full));
    EXPECT_EQ(full.code, static_cast<int>(ERROR_DISK_FULL));
    EXPECT_EQ(full.error, WinErrorText(ERROR_DISK_FULL));
    EXPECT_NE(full.error, WinErrorText(ERROR_OUT_OF_PAPER));
}

}  // namespace
