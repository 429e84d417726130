// Where a medium stopped keeping data: the point after which every copy read
// back differs, unless a copy made beside the first lost one came back whole.
#include <gtest/gtest.h>

#include <vector>

#include "system/MediumRead.h"

namespace {

struct LossCase {
    const char* name;
    std::vector<bool> differs;  // per copy of 10 bytes
    int overlap;
    std::int64_t after;  // -1: no such point
};
const LossCase kLosses[] = {
    {"nothing lost", {false, false, false}, 0, -1},
    {"one copy at the end", {false, false, true}, 0, -1},
    {"one copy in the middle", {false, true, false}, 3, -1},
    {"from the third on", {false, false, true, true, true}, 0, 20},
    {"every copy", {true, true, true}, 0, 0},
    {"a good copy made beside the first lost one", {false, true, false, true, true}, 1, 20},
    {"... but not when copies are made one by one", {false, true, false, true, true}, 0, -1},
    {"a lost copy long before", {true, false, false, false, true, true}, 2, -1},
};

TEST(VerifyLossTest, DataLostAfter)
{
    for (const LossCase& c : kLosses) {
        std::vector<TVerifiedCopy> copies;
        for (bool differs : c.differs)
            copies.push_back(TVerifiedCopy{10, differs});
        EXPECT_EQ(DataLostAfter(copies, c.overlap).value_or(-1), c.after) << c.name;
    }
}

}  // namespace
