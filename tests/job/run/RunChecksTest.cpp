// What a run asks before it writes: the two questions before copying (a
// medium larger than the destination's free space, Disk folders that hold
// files), and that Nein writes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "CopyJobFixture.h"
#include "run/RunChecks.h"
#include "system/Paths.h"

namespace {

constexpr std::int32_t kFreeSpace = kFreeSpaceMedium;

struct CheckCase {
    const char* name;
    bool smallMedium;  // a 64 MB tmpfs as destination (else a folder in /tmp)
    std::int32_t medium;
    std::vector<std::string> before;  // files below the destination before the run
    bool answer;
    std::vector<std::string> questions;
};

const std::string kCapacityQuestion =
    "Am Ziel sind nur 64 MB frei, das Medium fasst 645 MB.\nMit \"Free space at destination\" wird nur der freie "
    "Platz gefüllt.\nTrotzdem kopieren?";
const std::string kDisk001Question =
    "Am Ziel liegen schon 2 File(s) in Disk-Ordnern (Disk001 …).\nDie neuen Kopien werden daneben wieder ab 001 "
    "nummeriert.\nTrotzdem kopieren?";

const CheckCase kCheckCases[] = {
    {"650 MB onto 64 MB, Nein", true, kCd74, {}, false, {kCapacityQuestion}},
    {"650 MB onto 64 MB, Ja", true, kCd74, {}, true, {kCapacityQuestion}},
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

}  // namespace
