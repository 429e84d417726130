#include <gtest/gtest.h>

#include <cstdint>

#include "system/FsResult.h"

namespace {

// A copy that failed for a reason of the system's on a medium without room
// for it is the medium's lack of space, on every system: the user is told
// so in the system's words, and the run retries the copy alone.
TEST(FsResult, AFailureOnAFullMediumIsOneOfSpace)
{
    struct Case {
        const char* name;
        TFsResult result;
        std::int64_t freeBytes;
        TFsError kind;  // what comes out
    };
    const Case cases[] = {
        {"another reason, too little room", TFsResult::Failed(TFsError::Other, "denied"), 10, TFsError::NoSpace},
        {"another reason, room enough", TFsResult::Failed(TFsError::Other, "denied"), 100, TFsError::Other},
        {"another reason, room not known", TFsResult::Failed(TFsError::Other, "denied"), -1, TFsError::Other},
        {"refused stays refused", TFsResult::Refused(), 10, TFsError::Refused},
        {"changed stays changed", TFsResult::Changed(), 10, TFsError::Changed},
        {"stopped stays stopped", TFsResult::Stopped(), 10, TFsError::Stopped},
        {"success stays success", TFsResult{}, 10, TFsError::None},
    };
    for (const auto& c : cases) {
        const TFsResult out = NoSpaceWhereFull(c.result, c.freeBytes, 100);
        EXPECT_EQ(out.kind, c.kind) << c.name;
        EXPECT_EQ(out.ok, c.kind == TFsError::None) << c.name;
        EXPECT_EQ(OutOfSpace(out), c.kind == TFsError::NoSpace) << c.name;
        if (c.kind == TFsError::NoSpace)
            EXPECT_EQ(out.error, NoSpaceFailure().error) << c.name;
        else
            EXPECT_EQ(out.error, c.result.error) << c.name;
    }
}

}  // namespace
