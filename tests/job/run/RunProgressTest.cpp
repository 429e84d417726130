// What a run tells while it copies and at its end, what it asks before it
// writes, and what a stopped run leaves: the progress text and its time
// left, the result, the two questions before copying, empty folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "CopyJobFixture.h"
#include "system/FileOps.h"
#include "system/Paths.h"
#include "run/RunChecks.h"
#include "run/RunProgress.h"

namespace {

constexpr std::int32_t kFreeSpace = kFreeSpaceMedium;
constexpr std::int64_t kMiB = 1 << 20;

// ---- The texts -----------------------------------------------------------------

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
    TTimeLeft timeLeft;
    for (const auto& step : GetParam().steps)
        EXPECT_EQ(timeLeft.Update(step.elapsed, step.done, step.all), step.shown)
            << step.elapsed << " s, " << step.done << " of " << step.all;
}

INSTANTIATE_TEST_SUITE_P(Steps, TimeLeftTest, ::testing::ValuesIn(kTimeLeftCases), CaseName());

TEST(RunTextsTest, ProgressAndResult)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    TRunResult albums{340, 0, 2, 68, 680 * kMiB, -1};
    TRunResult one{1, 0, 1, 0, kMiB / 2, -1};
    TRunResult failed{7, 2, 1, 0, 3 * kMiB, -1};
    TRunResult freeSpace{12, 0, 1, 3, 40 * kMiB, 12 * kMiB + 1};
    const Case cases[] = {
        {ProgressText(0, 4, 0, 4 * kMiB, -1), "0/4 Files, 0/4 MB"},
        {ProgressText(12, 340, 45 * kMiB + 10, 650 * kMiB, 120), "12/340 Files, 45/650 MB, noch 2 min"},
        {ProgressText(1, 2, 1, 2, 40), "1/2 Files, 0/0 MB, noch 40 s"},
        {TimeLeftText(3600 + 20 * 60), "noch 1 h 20 min"},
        {TimeLeftText(2 * 3600), "noch 2 h"},
        {TimeLeftText(-1), ""},
        {ResultText(albums), "340 Files, 2 Disks, 68 Alben, 680 MB kopiert"},
        {ResultText(one), "1 File, 1 Disk, 1 MB kopiert"},
        {ResultText(failed), "7 Files, 1 Disk, 3 MB kopiert, 2 nicht"},
        {ResultText(freeSpace), "12 Files, 1 Disk, 3 Alben, 40 MB kopiert; 12 MB frei"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// ---- A run's progress and result -------------------------------------------------

int FilesDoneOf(const std::string& progress)
{
    return std::stoi(progress.substr(0, progress.find('/')));
}

TEST_F(CopyJobTest, ProgressTextCountsUpAndTheResultSaysWhatWasMade)
{
    MakeSelectedSources(host, 7, kMiB, "t", ".mp3");
    Run(kMb32, 5);

    // Counted from none to all, never back; the copy in progress named below
    // the destination.
    const auto& texts = host.progressTexts;
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts.front(), "0/7 Files, 0/7 MB|");
    EXPECT_EQ(texts.back().substr(0, texts.back().find('|')), "7/7 Files, 7/7 MB");
    const std::string lastCopy = texts.back().substr(texts.back().find('|') + 1);
    EXPECT_EQ(PathOf(lastCopy).parent_path(), PathOf("Disk001/Album002")) << lastCopy;
    EXPECT_EQ(Utf8Of(PathOf(lastCopy).filename()).rfind("007_t", 0), 0u) << lastCopy;
    for (std::size_t i = 1; i < texts.size(); ++i)
        EXPECT_LE(FilesDoneOf(texts[i - 1]), FilesDoneOf(texts[i])) << texts[i - 1] << " then " << texts[i];

    // The result comes just before "Fertig", which stays the status.
    const Calls tail(host.calls.end() - 3, host.calls.end());
    EXPECT_EQ(tail,
              (Calls{"ShowResult(7 Files, 1 Disk, 2 Alben, 7 MB kopiert)", "ShowStatus(Fertig)", "EnableCopy(true)"}));
    EXPECT_EQ(job.LastRun().Albums, 2);
    EXPECT_EQ(job.LastRun().BytesCopied, 7 * kMiB);
}

TEST_F(CopyJobTest, ResultOnTheFreeSpaceSaysWhatIsLeftFree)
{
    MakeSelectedSources(host, 3, 1000, "f", ".txt");
    Run(kFreeSpace);
    const Calls calls = host.CallsWithoutSteps();
    ASSERT_GE(calls.size(), 3u);
    const std::string result = calls.end()[-3];
    EXPECT_EQ(result.rfind("ShowResult(3 Files, 1 Disk, 0 MB kopiert; ", 0), 0u) << result;
    EXPECT_EQ(result.substr(result.size() - 9), " MB frei)") << result;
    EXPECT_EQ(host.progressTexts.front(), "0/3 Files, 0/0 MB|");
}

// ---- The questions before copying --------------------------------------------------

struct CheckCase {
    const char* name;
    bool smallMedium;  // a 64 MB tmpfs as destination (else a folder in /tmp)
    std::int32_t medium;
    std::vector<std::string> before;  // files below the destination before the run
    bool answer;
    std::vector<std::string> questions;
};

const std::string kDisk001Question = DiskFoldersQuestion(2);

const CheckCase kCheckCases[] = {
    {"650 MB onto 64 MB, Nein",
     true,
     kCd74,
     {},
     false,
     {"Am Ziel sind nur 64 MB frei, das Medium fasst 645 MB.\nMit \"Free space at destination\" wird nur "
      "der freie Platz gefüllt.\nTrotzdem kopieren?"}},
    {"650 MB onto 64 MB, Ja", true, kCd74, {}, true, {CapacityQuestion(64 * kMiB, 676331520)}},
    {"64 MB onto 64 MB", true, kMb64, {}, true, {}},
    {"free space at destination", true, kFreeSpace, {}, true, {}},
    {"Disk001 with files, Nein",
     false,
     kMb32,
     {"Disk001/001_x.mp3", "Disk001/Album001/001_y.mp3"},
     false,
     {kDisk001Question}},
    {"Disk001 with files, Ja",
     false,
     kMb32,
     {"Disk001/001_x.mp3", "Disk001/Album001/001_y.mp3"},
     true,
     {kDisk001Question}},
    {"Disk001 on free space",
     false,
     kFreeSpace,
     {"Disk001/001_x.mp3", "Disk001/Album001/001_y.mp3"},
     false,
     {kDisk001Question}},
    {"empty destination", false, kMb32, {}, true, {}},
    {"empty Disk001 and other files", false, kMb32, {"Disk001/", "Diskette/a.txt", "Disk12/b.txt", "c.txt"}, true, {}},
};

class CheckTest : public CopyJobTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckTest, AsksBeforeWritingAndNeinWritesNothing)
{
    const CheckCase& c = GetParam();
    std::unique_ptr<TestMedium> medium;
    if (c.smallMedium) {
#ifdef _WIN32
        GTEST_SKIP() << "no small medium to mount here";
#else
        std::string why;
        medium = TestMedium::Mount(TestMedium::Tmpfs, 64, why);
        if (!medium)
            GTEST_SKIP() << why;
#endif
    }
    const std::string destination = medium ? medium->Path() : dest.Path();
    for (const auto& name : c.before) {
        const std::string path = destination + "/" + name;
        fs::create_directories(PathOf(path).parent_path());
        if (name.back() != '/')
            WriteFile(path, "earlier");
    }
    const auto treeBefore = ListTree(destination);
    MakeSelectedSources(host, 2, 1000, "q", ".mp3");
    host.answer = c.answer;
    settings.DestinationPath = destination;
    settings.MediumIndex = c.medium;
    job.SetSeed(1);
    job.Run(settings, host, host);

    Calls asked;
    for (const auto& call : host.calls)
        if (call.rfind("AskConfirmation(", 0) == 0)
            asked.push_back(call.substr(16, call.size() - 17));
    EXPECT_EQ(asked, c.questions);
    if (!c.questions.empty() && !c.answer) {
        EXPECT_EQ(ListTree(destination), treeBefore) << "Nein wrote something";
        const Calls tail(host.calls.end() - 4, host.calls.end());
        EXPECT_EQ(tail,
                  (Calls{"AskConfirmation(" + c.questions.back() + ")", "ShowStatus(Abgebrochen)", "EnableCopy(true)",
                         "RepaintWindow"}));
        EXPECT_TRUE(job.LastRun().Declined);
        EXPECT_EQ(job.LastRun().Copied, 0);
    } else {
        EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)");
        EXPECT_EQ(job.LastRun().Copied, 2);
        EXPECT_FALSE(job.LastRun().Declined);
        // The questions come after the gathering, before the copying begins.
        const auto init = std::find(host.calls.begin(), host.calls.end(), "ShowStatus(Init Filecopy)");
        for (const auto& question : c.questions)
            EXPECT_LT(std::find(host.calls.begin(), host.calls.end(), "AskConfirmation(" + question + ")"), init);
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, CheckTest, ::testing::ValuesIn(kCheckCases), CaseName());

TEST(RunChecksTest, CountsFilesBelowDiskFoldersOnly)
{
    TempDir dest;
    for (const char* name : {"Disk001/a", "Disk001/Album001/b", "Disk001/Album002/c", "Disk1234/d", "Disk01/e",
                             "DiskX01/f", "g", "Other/Disk001/h", "Disk001/.vantrel-99-1"}) {
        fs::create_directories(PathOf(dest / name).parent_path());
        WriteFile(dest / name, "x");
    }
    EXPECT_EQ(FilesInDiskFolders(dest.Path()), 4);
    EXPECT_EQ(FilesInDiskFolders(dest / "missing"), 0);
}

// ---- A stop leaves no empty folder of its own ---------------------------------------

struct StopCase {
    const char* name;
    int stopAtCopy;                   // 1: the first copy; stopped at its first chunk
    std::vector<std::string> before;  // folders there before the run
    std::vector<std::string> tree;    // the folders after it
};

const StopCase kStopCases[] = {
    {"at the first copy", 1, {}, {}},
    {"at the first copy of the second album", 6, {}, {"Disk001/", "Disk001/Album001/"}},
    {"folders made by someone else stay", 1, {"Disk001/", "Disk001/Album001/"}, {"Disk001/", "Disk001/Album001/"}},
};

class StopTest : public CopyJobTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, LeavesNoEmptyFolderItMade)
{
    const StopCase& c = GetParam();
    for (const auto& folder : c.before)
        fs::create_directories(PathOf(dest / folder));
    for (int i = 0; i < 8; ++i) {
        const std::string name = "s" + std::to_string(i) + ".bin";
        WriteFile(Source(name), PatternBytes(3 << 20, 20 + i));  // three chunks each
        host.entries.push_back(TSourceEntry{Source(name), true});
    }
    job.SetCopyWorkers(1);
    std::vector<std::string> targets;
    job.SetChunkObserver([&](const std::string& target, std::int64_t) {
        if (targets.empty() || targets.back() != target)
            targets.push_back(target);
        if (int(targets.size()) == c.stopAtCopy)
            job.RequestStop();
    });
    Run(kMb32, 5);

    EXPECT_TRUE(job.LastRun().Stopped);
    EXPECT_EQ(job.LastRun().Copied, c.stopAtCopy - 1);
    Calls folders;
    for (const auto& name : ListTree(dest.Path())) {
        if (name.back() == '/')
            folders.push_back(name);
    }
    EXPECT_EQ(folders, c.tree);
    // What is left is whole.
    for (const auto& name : ListTree(dest.Path())) {
        if (name.back() == '/')
            continue;
        const std::string file = FileNameOf(name);
        EXPECT_TRUE(SameContent(Source(file.substr(4)), dest / name)) << name;
    }
    EXPECT_EQ(LeftoverTemps(dest.Path()), Calls{});
    EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Abgebrochen)");
}

INSTANTIATE_TEST_SUITE_P(Stops, StopTest, ::testing::ValuesIn(kStopCases), CaseName());

}  // namespace
