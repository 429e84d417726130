// What a run tells while it copies and at its end: the progress text, its
// time left and the result.
#include <gtest/gtest.h>

#include "CopyJobFixture.h"
#include "run/RunProgress.h"

namespace {

// The type makes every product with it 64-bit, as sizes and free space are.
constexpr std::int64_t kMiB = 1 << 20;

// One call of Update and the value it must return. Both elapsed and shown are seconds, done and
// all only need to share a unit, and a shown of -1 stands for no time to show.
struct TimeLeftStep {
    double elapsed;
    std::int64_t done;
    std::int64_t all;
    std::int64_t shown;
};
struct TimeLeftCase {
    const char* name;
    std::vector<TimeLeftStep> steps;
};

// The expected values follow from the rest at the pace so far, elapsed * (all - done) / done: 60 s
// for 1 of 100 leaves 60 * 99 / 1 = 5,940 s, and the next multiple of 300 is 6,000. With nothing
// left the lowest step, 10 s, is still shown.
const TimeLeftCase kTimeLeftCases[] = {
    {"nothing in the first seconds", {{0.5, 50, 100, -1}, {2.9, 90, 100, -1}}},
    {"nothing before the first byte", {{10, 0, 100, -1}}},
    {"seconds round up to tens", {{4, 40, 100, 10}}},          // 6 s left
    {"minutes round up to whole ones", {{10, 10, 100, 120}}},  // 90 s left
    {"hours in steps of five minutes", {{60, 1, 100, 6000}}},  // 5,940 s left
    {"nothing left", {{5, 100, 100, 10}}},
    {"goes down at once", {{10, 10, 100, 120}, {20, 80, 100, 10}}},  // then 5 s left
    // 90 s, then 105 s (still 2 min), then 150 s (3 min, within a step of
    // 2 min: kept), then 230 s (4 min: more than a step up, shown).
    {"a small rise is kept back",
     {{10, 100, 1000, 120}, {10, 87, 1000, 120}, {10, 63, 1000, 120}, {10, 42, 1000, 240}}},
};

class TimeLeftTest : public ::testing::TestWithParam<TimeLeftCase> {};

TEST_P(TimeLeftTest, RoundedAndSteadied)
{
    // One object takes all steps of a case, because what it showed last decides whether a rise is
    // shown. With a new one for each step, the 150 s in the last case would come out as 180
    // instead of the kept 120.
    TTimeLeft timeLeft;
    for (const auto& step : GetParam().steps)
        EXPECT_EQ(timeLeft.Update(step.elapsed, step.done, step.all), step.shown)
            << step.elapsed << " s, " << step.done << " of " << step.all;
}

// CaseName turns "nothing left" into nothing_left; names must still differ after that, as
// GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Steps, TimeLeftTest, ::testing::ValuesIn(kTimeLeftCases), CaseName());

TEST(RunTextsTest, ProgressAndResult)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The values are positional: files copied, files not copied, disks, albums, bytes copied,
    // bytes free. Zero albums, zero failures and -1 free bytes each leave their part out of the
    // text.
    TRunResult albums{340, 0, 2, 68, 680 * kMiB, -1};
    // Half a MiB copied reads as 1 MB in the result, while progress of 1 of 2 bytes reads as 0/0
    // MB.
    TRunResult one{1, 0, 1, 0, kMiB / 2, -1};
    TRunResult failed{7, 2, 1, 0, 3 * kMiB, -1};
    // The one byte over 12 MiB must not turn the free space into 13 MB.
    TRunResult freeSpace{12, 0, 1, 3, 40 * kMiB, 12 * kMiB + 1};
    TRunResult fromCache{12, 0, 1, 3, 40 * kMiB, 12 * kMiB + 1, 0, 0, true};
    const Case cases[] = {
        {ProgressText(0, 4, 0, 4 * kMiB, -1).Text(), "0/4 Files, 0/4 MB"},
        {ProgressText(12, 340, 45 * kMiB + 10, 650 * kMiB, 120).Text(), "12/340 Files, 45/650 MB, noch 2 min"},
        {ProgressText(1, 2, 1, 2, 40).Text(), "1/2 Files, 0/0 MB, noch 40 s"},
        {TimeLeftText(3600 + 20 * 60).Text(), "noch 1 h 20 min"},
        {TimeLeftText(2 * 3600).Text(), "noch 2 h"},
        {TimeLeftText(-1).Text(), ""},
        {ResultText(albums).Text(), "340 Files, 2 Disks, 68 Alben, 680 MB kopiert"},
        {ResultText(one).Text(), "1 File, 1 Disk, 1 MB kopiert"},
        {ResultText(failed).Text(), "7 Files, 1 Disk, 3 MB kopiert, 2 nicht"},
        {ResultText(freeSpace).Text(), "12 Files, 1 Disk, 3 Alben, 40 MB kopiert; 12 MB frei"},
        {ResultText(fromCache).Text(),
         "12 Files, 1 Disk, 3 Alben, 40 MB kopiert; 12 MB frei; verglichen mit dem "
         "Zwischenspeicher des Systems, nicht vom Medium gelesen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

}  // namespace
