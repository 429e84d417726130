// What a run asks before it writes: the two questions before copying (a
// medium larger than the destination's free space, Disk folders that hold
// files), and that Nein or Abbrechen writes nothing; what earlier runs left
// in the disk folders, and what Ersetzen removes of it.
#include <gtest/gtest.h>

#include <algorithm>

#include "CopyJobFixture.h"
#include "run/RunChecks.h"
#include "system/FolderHandle.h"
#include "system/Paths.h"

namespace {

constexpr std::int32_t kFreeSpace = kFreeSpaceMedium;

struct CheckCase {
    const char* name;
    bool smallMedium;  // a 64 MB tmpfs as destination (else a folder in /tmp)
    std::int32_t medium;
    // A name ending in "/" makes the folder alone, with no file in it.
    std::vector<std::string> before;  // files below the destination before the run
    // true is Ja or Hinzufügen, false is Nein or Abbrechen, depending on which question is asked.
    bool answer;
    // The full texts in the order asked; an empty list means the run must ask nothing.
    std::vector<std::string> questions;
};

// The 645 MB are the capacity of kCd74 in units of 1024 * 1024 bytes: 676331520 / 1048576 = 645.
// The 64 MB are the size of the tmpfs mounted for the case, still empty when the question is
// asked.
const std::string kCapacityQuestion =
    "Am Ziel sind nur 64 MB frei, das Medium fasst 645 MB.\nMit \"Free space at destination\" wird nur der freie "
    "Platz gefüllt.\nTrotzdem kopieren?";
// Both files put there by the cases that use this text have names of run copies, one directly in
// Disk001 and one in its album folder, hence 2 of 2.
const std::string kDisk001Question =
    "Am Ziel liegen schon 2 File(s) in Disk-Ordnern (Disk001 …), davon 2 Kopien früherer Läufe.\nErsetzen: diese "
    "Kopien zuerst löschen; andere Files bleiben.\nHinzufügen: die neuen Kopien daneben wieder ab 001 "
    "nummerieren.\nTrotzdem kopieren?";

// The two questions are independent. A medium as large as the free space raises no capacity
// question, and neither does the free space setting, yet that setting still asks about files in
// Disk001. In the last case the folder Disk001 is empty, and Diskette and Disk12 are no disk
// folders, so their files raise no question.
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
    // Declared outside the branch so that the mount lasts until the last check; it stays null
    // where the case uses the plain folder.
    std::unique_ptr<TestMedium> medium;
    if (c.smallMedium) {
#ifdef _WIN32
        GTEST_SKIP() << "no small medium to mount here";
#else
        std::string why;
        // Mounting can fail on a given machine; the case is then skipped with the reason and does
        // not count as a failure.
        medium = TestMedium::Mount(TestMedium::Tmpfs, 64, why);
        if (!medium)
            GTEST_SKIP() << why;
#endif
    }
    const std::string destination = medium ? medium->Path() : dest.Path();
    for (const auto& name : c.before) {
        const std::string path = destination + "/" + name;
        // For "Disk001/" the parent path is Disk001 itself, so the folder is made even though no
        // file follows.
        fs::create_directories(PathOf(path).parent_path());
        if (name.back() != '/')
            WriteFile(path, "earlier");
    }
    // Taken after the earlier files are laid down and before the run, to compare with after a
    // Nein.
    const auto treeBefore = ListTree(destination);
    MakeSelectedSources(host, 2, 1000, "q", ".mp3");
    host.answer = c.answer;
    // The question about the disk folders has three answers and so its own field. Add stands for
    // yes here, as it leaves the earlier files alone.
    host.refill = c.answer ? TRefillAnswer::Add : TRefillAnswer::Stop;
    settings.DestinationPath = destination;
    settings.MediumIndex = c.medium;
    job.SetSeed(1);
    job.Run(settings, host, host);

    Calls asked, questionCalls;
    for (const auto& call : host.calls) {
        for (const std::string ask : {"AskConfirmation(", "AskReplaceOrAdd("}) {
            if (call.rfind(ask, 0) == 0) {
                // Cuts the call down to its argument: from "AskConfirmation(X)", 18 characters,
                // the 16 of the prefix and the closing bracket go, which leaves "X". The whole
                // call is kept as well, to find its place among the others later.
                asked.push_back(call.substr(ask.size(), call.size() - ask.size() - 1));
                questionCalls.push_back(call);
            }
        }
    }
    EXPECT_EQ(asked, c.questions);
    if (!c.questions.empty() && !c.answer) {
        EXPECT_EQ(ListTree(destination), treeBefore) << "Nein wrote something";
        const Calls tail(host.calls.end() - 4, host.calls.end());
        // The question has to be the fourth call from the end, so nothing was reported between the
        // answer and the end of the run.
        EXPECT_EQ(tail, (Calls{questionCalls.back(), "ShowStatus(Abgebrochen)", "EnableCopy(true)", "RepaintWindow"}));
        // The status text is the same as after a stop; this flag tells that the user declined.
        EXPECT_TRUE(job.LastRun().Declined);
        EXPECT_EQ(job.LastRun().Copied, 0);
    } else {
        EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)");
        EXPECT_EQ(job.LastRun().Copied, 2);
        EXPECT_FALSE(job.LastRun().Declined);
        // The questions come after the gathering, before the copying begins.
        const auto init = std::find(host.calls.begin(), host.calls.end(), "ShowStatus(Init Filecopy)");
        for (const auto& question : questionCalls)
            EXPECT_LT(std::find(host.calls.begin(), host.calls.end(), question), init);
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, CheckTest, ::testing::ValuesIn(kCheckCases), CaseName());

// A tree as a stick holds it after a few runs and the user's own additions.
void MakeTree(const TempDir& dest, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        fs::create_directories(PathOf(dest / name).parent_path());
        if (name.back() != '/')
            WriteFile(dest / name, "x");
    }
}

TFolderRef Held(const TempDir& dest)
{
    TFsResult why;
    TFolderRef folder = TFolderHandle::Open(dest.Path(), why);
    // A function that returns a value can't use ASSERT_TRUE, so a failed open is recorded here and
    // the null handle is still returned.
    EXPECT_TRUE(folder) << why.error;
    return folder;
}

TEST(RunChecksTest, CountsFilesBelowDiskFoldersOnly)
{
    TempDir dest;
    MakeTree(dest,
             {"Disk001/a", "Disk001/Album001/b", "Disk001/Album002/c", "Disk1234/d", "Disk01/e", "DiskX01/f", "g",
              "Other/Disk001/h", "Disk001/.vantrel-99-1"});
    WriteFile(dest / "Disk002", "a file, no folder");  // counts as nothing
    // The four are a, b, c and d: disk folders have three or more digits, and their albums count
    // too. Disk01 has too few digits, DiskX01 has a letter, g lies at the top, Other/Disk001 is
    // not directly below the destination, and the .vantrel name is not counted even inside
    // Disk001.
    EXPECT_EQ(FindEarlierCopies(*Held(dest), 1).Files, 4);
    TempDir empty;
    EXPECT_EQ(FindEarlierCopies(*Held(empty), 1).Files, 0);
}

TEST(RunChecksTest, RunCopyNames)
{
    struct NameCase {
        const char* name;
        bool copy;
    };
    // A copy's name begins with at least three digits followed at once by an underscore. Leading
    // zeros are fine, as in 0001_x, and nothing needs to follow the underscore, as in 999_.
    const NameCase cases[] = {
        {"001_Song.mp3", true},  {"1000_Song.mp3", true}, {"999_", true},      {"01_Song.mp3", false},
        {"001Song.mp3", false},  {"001-Song.mp3", false}, {"_001.mp3", false}, {"Song_001.mp3", false},
        {"my song.mp3", false},  {"notes.txt", false},    {"0001_x", true},    {"", false},
        {"12a_Song.mp3", false}, {"123", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(IsRunCopyName(c.name), c.copy) << c.name;
}

// What earlier runs made, and only that, goes: the user's own files, other
// folders and what lies elsewhere stay, and so do the folders they keep.
TEST(RunChecksTest, RemovesTheCopiesOfEarlierRunsAndNothingElse)
{
    TempDir dest;
    MakeTree(dest,
             {"Disk001/001_a.mp3", "Disk001/002_b.mp3", "Disk001/notes.txt", "Disk001/my song.mp3",
              "Disk001/Bonus/003_c.mp3", "Disk001/Album001/001_x.mp3", "Disk001/Album001/cover.jpg",
              "Disk001/Album002/001_y.mp3", "Disk002/001_z.mp3", "Disk002/Album001/002_w.mp3", "Disk003/",
              "Disk01/001_q.mp3", "Other/001_o.mp3", "001_top.mp3", "Disk004/Album01/001_v.mp3"});
    const TEarlierCopies earlier = FindEarlierCopies(*Held(dest), 4096);
    // Eight files below Disk001, two below Disk002 and one below Disk004.
    EXPECT_EQ(earlier.Files, 11);
    // Bonus/003_c.mp3 and Album01/001_v.mp3 are counted as files but not as copies: their names
    // fit, but the folders they lie in are not named like album folders of a run.
    EXPECT_EQ(earlier.Copies, 6);
    EXPECT_EQ(earlier.Bytes, 6 * 4096);  // a byte each, a unit each

    const std::atomic<bool> stop{false};
    const TRemoval removal = RemoveEarlierCopies(*Held(dest), stop);
    EXPECT_EQ(removal.Removed, 6);
    EXPECT_EQ(removal.Failed, "");
    // Disk002 and Album002 are gone because removing the copies emptied them, and Disk003, which
    // was empty from the start, is gone too. Disk001/Album001 stays for its cover.jpg.
    EXPECT_EQ(ListTree(dest.Path()),
              (std::vector<std::string>{
                  "001_top.mp3", "Disk001/", "Disk001/Album001/", "Disk001/Album001/cover.jpg", "Disk001/Bonus/",
                  "Disk001/Bonus/003_c.mp3", "Disk001/my song.mp3", "Disk001/notes.txt", "Disk004/", "Disk004/Album01/",
                  "Disk004/Album01/001_v.mp3", "Disk01/", "Disk01/001_q.mp3", "Other/", "Other/001_o.mp3"}));
    EXPECT_EQ(FindEarlierCopies(*Held(dest), 1).Copies, 0);
}

// Set aside into a staging folder, the copies leave their folders at once
// and are removed only when they are let go.
TEST(RunChecksTest, CopiesSetAsideGoWhenLetGo)
{
    TempDir dest;
    MakeTree(dest, {"Disk001/001_a.mp3", "Disk001/Album001/002_b.mp3", "Disk001/notes.txt"});
    TFsResult why;
    const TFolderRef held = Held(dest);
    TFolderRef staging = TFolderHandle::CreateStaging(held, why);
    ASSERT_TRUE(staging) << why.error;
    // Noted while the handle is alive, since the name is still needed after the handle has been
    // let go.
    const std::string stagingName = FileNameOf(staging->Path());

    const std::atomic<bool> stop{false};
    TRemoval removal = RemoveEarlierCopies(*held, stop, staging);
    // Copies set aside count as removed although their data is still on the medium.
    EXPECT_EQ(removal.Removed, 2);
    EXPECT_EQ(removal.Failed, "");
    ASSERT_EQ(removal.SetAside.size(), 2u);
    for (const auto& aside : removal.SetAside)
        EXPECT_TRUE(aside->Holds());
    const std::vector<std::string> staged = ListTree(staging->Path());
    // The copies are recognised by their content, so the test does not depend on the names they
    // have in the staging folder.
    EXPECT_EQ(std::count_if(staged.begin(), staged.end(),
                            [&](const std::string& name) { return ReadFile(staging->Path() + "/" + name) == "x"; }),
              2)
        << "both wait in the staging folder";
    std::vector<std::string> left = ListTree(dest.Path());
    // The staging folder lies inside the destination and would show up in its listing. What is
    // left shows that Album001, now empty, went at once with its copy.
    std::erase_if(left, [&](const std::string& name) { return name.starts_with(stagingName); });
    const std::vector<std::string> kept{"Disk001/", "Disk001/notes.txt"};
    EXPECT_EQ(left, kept);
    staging.reset();
    // With the last of the copies let go, their files and the staging folder itself have to be
    // gone, and notes.txt is untouched.
    removal.SetAside.clear();
    EXPECT_EQ(ListTree(dest.Path()), kept);
    EXPECT_FALSE(fs::exists(PathOf(dest / stagingName)));
}

TEST(RunChecksTest, AStopRemovesNoMore)
{
    TempDir dest;
    MakeTree(dest, {"Disk001/001_a.mp3", "Disk001/002_b.mp3"});
    // Set before the call, so not even the first copy may go.
    const std::atomic<bool> stop{true};
    const TRemoval removal = RemoveEarlierCopies(*Held(dest), stop);
    EXPECT_EQ(removal.Removed, 0);
    // A stop is not a failure: no file is named.
    EXPECT_EQ(removal.Failed, "");
    EXPECT_EQ(ListTree(dest.Path()), (std::vector<std::string>{"Disk001/", "Disk001/001_a.mp3", "Disk001/002_b.mp3"}));
}

}  // namespace
