// What a run leaves on FAT32 and exFAT images as a player and the allocation
// table see it: every folder it made lists its entries in numbering order,
// every copy lies in one piece; and a medium unmounted under its mount point
// in the middle of a run takes nothing more and is reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <map>
#include <set>

#include <sys/stat.h>

#include "CopyJob.h"
#include "system/Volume.h"
#include "MediumImage.h"
#include "system/Paths.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kMb32 = 2;

#define MOUNT_OR_SKIP(var, kind, megabytes)                                                                            \
    std::string why##var;                                                                                              \
    const auto var = TestMedium::Mount(kind, megabytes, why##var);                                                     \
    if (!var)                                                                                                          \
    GTEST_SKIP() << why##var

// count sources of the sizes sizeOf gives, with names of different lengths:
// a short copy name fits where a longer entry was removed, so a folder that
// loses entries while it is filled ends up out of order.
std::vector<TSourceEntry> Sources(const TempDir& src, int count, const std::function<std::size_t(int)>& sizeOf)
{
    std::vector<TSourceEntry> entries;
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(1 + (i * 7) % 23, static_cast<char>('a' + i % 26)) + ".mp3";
        const std::string path = src / (std::to_string(i) + name);
        WriteFile(path, PatternBytes(sizeOf(i), static_cast<std::uint32_t>(i)));
        entries.push_back(TSourceEntry{path, true});
    }
    return entries;
}

std::vector<std::string> Names(const TImageEntry& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : folder.Entries)
        names.push_back(entry.Name);
    return names;
}

// The names sorted by their number ("002_..." before "010_...", "Album009"
// before "Album010").
std::vector<std::string> InNumberOrder(std::vector<std::string> names)
{
    const auto number = [](const std::string& name) {
        const auto digits = name.find_first_of("0123456789");
        return digits == std::string::npos ? -1 : std::atoi(name.c_str() + digits);
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
    return names;
}

// Every file below folder, with its path.
void CollectFiles(const TImageEntry& folder, const std::string& path,
                  std::vector<std::pair<std::string, const TImageEntry*>>& files)
{
    for (const auto& entry : folder.Entries) {
        if (entry.Folder)
            CollectFiles(entry, path + entry.Name + "/", files);
        else
            files.emplace_back(path + entry.Name, &entry);
    }
}

bool ReadImage(TestMedium& medium, TImageEntry& root, std::string& why)
{
    return medium.Unmount(why) && ReadImageTree(medium.Image(), root, why);
}

// ---- Player order -------------------------------------------------------------------

struct OrderCase {
    TestMedium::Kind kind;
    bool albums;
    int workers;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << TestMedium::Name(c.kind) << (c.albums ? ", albums" : "") << ", " << c.workers << " workers";
}

class MediaOrder : public ::testing::TestWithParam<OrderCase> {};

// Copies of very different sizes finish out of order when several are made
// at once; the folders must still list them 001 first.
TEST_P(MediaOrder, EveryFolderTheRunMadeListsItsEntriesInNumberingOrder)
{
    const OrderCase& c = GetParam();
    MOUNT_OR_SKIP(medium, c.kind, 64);
    TempDir src;
    std::mt19937 random(17);
    const auto entries = Sources(src, 36, [&](int) { return 2000 + random() % (300 * 1024); });
    RecordingHost host(entries);
    TJobSettings settings{medium->Path(), kMb32, c.albums, 5};
    TCopyJob job;
    job.SetSeed(5);
    job.SetCopyWorkers(c.workers);
    job.Run(settings, host, host);
    ASSERT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)") << testing::PrintToString(host.Warnings());
    ASSERT_EQ(job.LastRun().Copied, 36);

    TImageEntry root;
    std::string why;
    ASSERT_TRUE(ReadImage(*medium, root, why)) << why;
    EXPECT_EQ(Names(root), std::vector<std::string>{"Disk001"}) << "the staging folder is gone";
    const TImageEntry* disk = FindEntry(root, "Disk001");
    ASSERT_NE(disk, nullptr);
    std::vector<const TImageEntry*> folders{disk};
    if (c.albums) {
        EXPECT_EQ(disk->Entries.size(), 8u);  // 36 tracks, 5 an album
        for (const auto& album : disk->Entries)
            folders.push_back(&album);
    }
    int copies = 0;
    for (const TImageEntry* folder : folders) {
        const auto names = Names(*folder);
        EXPECT_EQ(names, InNumberOrder(names)) << folder->Name;
        for (const auto& entry : folder->Entries)
            copies += entry.Folder ? 0 : 1;
    }
    EXPECT_EQ(copies, 36);
}

const OrderCase kOrderCases[] = {
    {TestMedium::Fat32, false, 1}, {TestMedium::Fat32, false, 4}, {TestMedium::Fat32, true, 1},
    {TestMedium::Fat32, true, 4},  {TestMedium::Exfat, false, 1}, {TestMedium::Exfat, false, 4},
    {TestMedium::Exfat, true, 1},  {TestMedium::Exfat, true, 4},
};
INSTANTIATE_TEST_SUITE_P(Media, MediaOrder, ::testing::ValuesIn(kOrderCases), [](const auto& info) {
    const OrderCase& c = info.param;
    return std::string(c.kind == TestMedium::Fat32 ? "Fat32" : "Exfat") + (c.albums ? "Albums" : "")
        + std::to_string(c.workers) + "Workers";
});

// A run into folders that exist already, with copies of an earlier run in
// them: the order is best effort there, but the copies are all whole and
// nothing of the run's own is left.
TEST(MediaOrderExisting, ARunIntoItsOwnEarlierFoldersLeavesEveryCopyAndNothingElse)
{
    MOUNT_OR_SKIP(medium, TestMedium::Exfat, 64);
    TempDir src;
    const auto entries = Sources(src, 12, [](int i) { return 1000 + 5000 * static_cast<std::size_t>(i); });
    for (int run = 0; run < 2; ++run) {
        RecordingHost host(entries);
        TCopyJob job;
        job.SetSeed(static_cast<std::uint64_t>(run));
        job.SetCopyWorkers(3);
        job.Run(TJobSettings{medium->Path(), kMb32, true, 5}, host, host);
        ASSERT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)") << testing::PrintToString(host.Warnings());
    }
    EXPECT_EQ(LeftoverTemps(medium->Path()), std::vector<std::string>{});
    std::map<std::string, std::string> byName;
    for (const auto& entry : entries)
        byName[FileNameOf(entry.Path)] = entry.Path;
    // Each name got its own number in each run; the second run's copies
    // replaced those of the same name and number.
    const auto copies = CheckCopies(medium->Path(), byName);
    EXPECT_GE(copies.size(), 12u);
}

// Only FAT and exFAT take the staged, one-writer way; NTFS (through the same
// FUSE mount type as exFAT) and Linux file systems copy as fast as before.
TEST(MediaOrderKinds, OnlyFatAndExfatTakeTheStagedWay)
{
    const std::pair<TestMedium::Kind, bool> kinds[] = {{TestMedium::Fat32, true},
                                                       {TestMedium::Exfat, true},
                                                       {TestMedium::Ntfs, false},
                                                       {TestMedium::Tmpfs, false},
                                                       {TestMedium::Ext4, false}};
    int tried = 0;
    for (const auto& [kind, staged] : kinds) {
        std::string why;
        const auto medium = TestMedium::Mount(kind, 32, why);
        if (!medium) {
            std::printf("skipped %s: %s\n", TestMedium::Name(kind), why.c_str());
            continue;
        }
        ++tried;
        EXPECT_EQ(IsFatOrExfat(medium->Path()), staged) << TestMedium::Name(kind);
    }
    if (tried == 0)
        GTEST_SKIP() << "no medium could be mounted here";
}

// ---- Whole files -------------------------------------------------------------------

struct PieceCase {
    TestMedium::Kind kind;
    int workers;
};

void PrintTo(const PieceCase& c, std::ostream* os)
{
    *os << TestMedium::Name(c.kind) << ", " << c.workers << " workers";
}

class MediaWholeFiles : public ::testing::TestWithParam<PieceCase> {};

// Copies written side by side take clusters in turn unless one is written
// at a time; the allocation table (exFAT: the NoFatChain flag or the table)
// shows every copy in one piece.
TEST_P(MediaWholeFiles, EveryCopyLiesInOnePiece)
{
    const PieceCase& c = GetParam();
    MOUNT_OR_SKIP(medium, c.kind, 64);
    TempDir src;
    const auto entries = Sources(src, 10, [](int i) { return (1 << 20) + 40000 * static_cast<std::size_t>(i); });
    RecordingHost host(entries);
    TCopyJob job;
    job.SetSeed(2);
    job.SetCopyWorkers(c.workers);
    job.Run(TJobSettings{medium->Path(), kMb32, true, 5}, host, host);
    ASSERT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)") << testing::PrintToString(host.Warnings());

    TImageEntry root;
    std::string why;
    ASSERT_TRUE(ReadImage(*medium, root, why)) << why;
    std::vector<std::pair<std::string, const TImageEntry*>> files;
    CollectFiles(root, "", files);
    ASSERT_EQ(files.size(), 10u);
    for (const auto& [path, file] : files) {
        EXPECT_TRUE(file->OnePiece) << path << ": " << file->Clusters << " clusters, not in a row";
        EXPECT_GE(file->Bytes, 1u << 20) << path;
    }
}

const PieceCase kPieceCases[] = {
    {TestMedium::Fat32, 1}, {TestMedium::Fat32, 4}, {TestMedium::Exfat, 1}, {TestMedium::Exfat, 4}};
INSTANTIATE_TEST_SUITE_P(Media, MediaWholeFiles, ::testing::ValuesIn(kPieceCases), [](const auto& info) {
    return std::string(info.param.kind == TestMedium::Fat32 ? "Fat32" : "Exfat") + std::to_string(info.param.workers)
        + "Workers";
});

// ---- A medium unmounted under its mount point ---------------------------------------

struct LostCase {
    const char* when;
    int workers;
    std::size_t fileBytes;  // three of 12 MiB: two to a 32 MB disk folder
    int files;
    int unmountInCopy;    // the copy (1 first) in whose data the medium goes
    std::int64_t atByte;  // once that copy has written so much
};

void PrintTo(const LostCase& c, std::ostream* os)
{
    *os << c.when << ", " << c.workers << " workers";
}

class MediaLost : public ::testing::TestWithParam<LostCase> {};

// The run holds the destination open: after a lazy unmount whatever it still
// writes goes onto the medium it opened, nothing lands under the empty mount
// point, and the rest of the run fails with the reason, never "Fertig". The
// count of copies is what the medium holds.
TEST_P(MediaLost, NothingLandsUnderTheMountPointAndTheRunSaysWhy)
{
    const LostCase& c = GetParam();
    MOUNT_OR_SKIP(medium, TestMedium::Exfat, 64);
    TempDir src;
    const auto entries = Sources(src, c.files, [&](int) { return c.fileBytes; });
    RecordingHost host(entries);
    TCopyJob job;
    job.SetSeed(1);
    job.SetCopyWorkers(c.workers);
    std::set<std::string> targets;
    bool unmounted = false;
    job.SetChunkObserver([&](const std::string& target, std::int64_t written) {
        targets.insert(target);
        if (!unmounted && static_cast<int>(targets.size()) == c.unmountInCopy && written >= c.atByte) {
            medium->UnmountLazily();
            unmounted = true;
        }
    });
    job.Run(TJobSettings{medium->Path(), kMb32, false, 5}, host, host);
    ASSERT_TRUE(unmounted);

    const TRunSummary& run = job.LastRun();
    EXPECT_TRUE(run.DestinationLost);
    EXPECT_EQ(host.LastStatus(), "Ziel verloren");
    const auto warnings = host.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Das Ziel ist nicht mehr erreichbar: " + medium->Path() + ": ", 0), 0u) << warnings[0];
    // One worker draws no further; several may have every copy under way
    // already, all of it written onto the medium the run holds.
    if (c.workers == 1) {
        EXPECT_LT(run.Copied, c.files);
    }
    EXPECT_EQ(run.Copied + run.Unplaced + run.Failed, c.files);
    EXPECT_EQ(run.Deselected, 0);
    // What was not copied stays selected, for the next run onto a medium that stays.
    const auto selected = std::count_if(host.entries.begin(), host.entries.end(),
                                        [](const TSourceEntry& entry) { return entry.Selected; });
    EXPECT_EQ(selected, c.files);
    EXPECT_EQ(ListTree(medium->Path()), std::vector<std::string>{}) << "written under the empty mount point";

    // Once the run has let go, the driver writes and ends; the image holds
    // exactly the copies counted, whole, and nothing of the run's own.
    ASSERT_TRUE(medium->WaitForDriver());
    TImageEntry root;
    std::string why;
    ASSERT_TRUE(ReadImageTree(medium->Image(), root, why)) << why;
    std::vector<std::pair<std::string, const TImageEntry*>> files;
    CollectFiles(root, "", files);
    for (const auto& entry : root.Entries)
        EXPECT_EQ(entry.Name.rfind("Disk", 0), 0u) << entry.Name << " left on the medium";
    EXPECT_EQ(static_cast<int>(files.size()), run.Copied);
    for (const auto& [path, file] : files)
        EXPECT_EQ(file->Bytes, c.fileBytes) << path;
}

const LostCase kLostCases[] = {
    // The last bytes of Disk001's second copy, before Disk002 is made.
    {"before a new disk folder", 1, 12 << 20, 3, 2, 12 << 20},
    {"before a new disk folder", 3, 12 << 20, 3, 2, 12 << 20},
    // The first chunk of the third of six copies.
    {"in the middle of a copy", 1, 1 << 20, 6, 3, 1},
    {"in the middle of a copy", 3, 1 << 20, 6, 3, 1},
};
INSTANTIATE_TEST_SUITE_P(Media, MediaLost, ::testing::ValuesIn(kLostCases), [](const auto& info) {
    return std::string(info.param.files == 3 ? "BeforeANewDiskFolder" : "InTheMiddleOfACopy")
        + std::to_string(info.param.workers) + "Workers";
});

// ---- A fresh mix onto a stick that holds one ---------------------------------------------

struct RefillCase {
    TestMedium::Kind kind;
    TRefillAnswer answer;
};

void PrintTo(const RefillCase& c, std::ostream* os)
{
    *os << TestMedium::Name(c.kind) << ", answer " << static_cast<int>(c.answer);
}

class MediaRefill : public ::testing::TestWithParam<RefillCase> {};

// An earlier run left ten copies in albums of five; the user put notes.txt,
// "my song.mp3" and a folder Bonus into Disk001 since. A second run of seven
// other files then gets the answer of the case.
TEST_P(MediaRefill, TheAnswerDecidesWhatOfTheEarlierSetStays)
{
    const RefillCase& c = GetParam();
    MOUNT_OR_SKIP(medium, c.kind, 64);
    TempDir first, second;
    const auto earlier = Sources(first, 10, [](int i) { return 3000 + 1000 * static_cast<std::size_t>(i); });
    const auto fresh = Sources(second, 7, [](int i) { return 2000 + 3000 * static_cast<std::size_t>(i); });
    {
        RecordingHost host(earlier);
        TCopyJob job;
        job.SetSeed(1);
        job.Run(TJobSettings{medium->Path(), kMb32, true, 5}, host, host);
        ASSERT_EQ(job.LastRun().Copied, 10) << testing::PrintToString(host.Warnings());
    }
    WriteFile(*medium / "Disk001/notes.txt", "mine");
    WriteFile(*medium / "Disk001/my song.mp3", "mine too");
    fs::create_directories(PathOf(*medium / "Disk001/Bonus"));
    WriteFile(*medium / "Disk001/Bonus/001_bonus.mp3", "kept, though numbered");
    const auto before = ListTree(medium->Path());

    RecordingHost host(fresh);
    host.refill = c.answer;
    TCopyJob job;
    job.SetSeed(2);
    job.Run(TJobSettings{medium->Path(), kMb32, true, 5}, host, host);
    const auto asked = std::count_if(host.calls.begin(), host.calls.end(), [](const std::string& call) {
        return call.rfind(
                   "AskReplaceOrAdd(Am Ziel liegen schon 13 File(s) in Disk-Ordnern (Disk001 …), davon 10 "
                   "Kopien früherer Läufe.",
                   0)
            == 0;
    });
    EXPECT_EQ(asked, 1);
    const std::vector<std::string> mine = {"Disk001/Bonus/", "Disk001/Bonus/001_bonus.mp3", "Disk001/my song.mp3",
                                           "Disk001/notes.txt"};
    std::vector<std::string> copies;
    for (const std::string& path : ListTree(medium->Path()))
        if (path.find("/Album") != std::string::npos && path.back() != '/')
            copies.push_back(path);

    switch (c.answer) {
    case TRefillAnswer::Stop:
        EXPECT_TRUE(job.LastRun().Declined);
        EXPECT_EQ(ListTree(medium->Path()), before) << "Abbrechen wrote something";
        return;
    case TRefillAnswer::Add: {
        // As before there were three answers: the new copies, numbered from
        // 001 again, beside every earlier one.
        EXPECT_EQ(job.LastRun().Copied, 7);
        EXPECT_EQ(job.LastRun().Replaced, 0);
        EXPECT_EQ(copies.size(), 17u);
        for (const std::string& path : before)
            EXPECT_TRUE(fs::exists(PathOf(*medium / path))) << path;
        return;
    }
    case TRefillAnswer::Replace: break;
    }
    EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)") << testing::PrintToString(host.Warnings());
    EXPECT_EQ(job.LastRun().Replaced, 10);
    EXPECT_EQ(job.LastRun().Copied, 7);
    // Only the new set, in albums of five, beside the user's own files.
    std::map<std::string, std::string> byName;
    for (const auto& entry : fresh)
        byName[FileNameOf(entry.Path)] = entry.Path;
    const auto made = CheckCopies(medium->Path(), byName,
                                  {"Disk001/notes.txt", "Disk001/my song.mp3", "Disk001/Bonus/001_bonus.mp3"});
    EXPECT_EQ(made.size(), 7u);
    std::vector<std::string> expected = mine;
    expected.insert(expected.end(), {"Disk001/Album001/", "Disk001/Album002/"});
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> folders;
    for (const std::string& path : ListTree(medium->Path()))
        if (path.back() == '/' || path.find("/Album") == std::string::npos)
            folders.push_back(path);
    EXPECT_EQ(folders,
              (std::vector<std::string>{"Disk001/", "Disk001/Album001/", "Disk001/Album002/", "Disk001/Bonus/",
                                        "Disk001/Bonus/001_bonus.mp3", "Disk001/my song.mp3", "Disk001/notes.txt"}))
        << "an empty folder, or an earlier one, is left";
    // The album folders were made anew, so players find 001 first.
    TImageEntry root;
    std::string why;
    ASSERT_TRUE(ReadImage(*medium, root, why)) << why;
    for (const char* album : {"Disk001/Album001", "Disk001/Album002"}) {
        const TImageEntry* folder = FindEntry(root, album);
        ASSERT_NE(folder, nullptr) << album;
        const auto names = Names(*folder);
        EXPECT_EQ(names, InNumberOrder(names)) << album;
    }
}

const RefillCase kRefillCases[] = {
    {TestMedium::Exfat, TRefillAnswer::Replace}, {TestMedium::Fat32, TRefillAnswer::Replace},
    {TestMedium::Exfat, TRefillAnswer::Add},     {TestMedium::Fat32, TRefillAnswer::Add},
    {TestMedium::Exfat, TRefillAnswer::Stop},    {TestMedium::Fat32, TRefillAnswer::Stop},
};
std::string RefillCaseName(const ::testing::TestParamInfo<RefillCase>& info)
{
    const RefillCase& c = info.param;
    const char* answers[] = {"Abbrechen", "Hinzufuegen", "Ersetzen"};
    return std::string(c.kind == TestMedium::Fat32 ? "Fat32" : "Exfat") + answers[static_cast<int>(c.answer)];
}
INSTANTIATE_TEST_SUITE_P(Media, MediaRefill, ::testing::ValuesIn(kRefillCases), RefillCaseName);

// A stick that an earlier "Free space" run filled: Ersetzen fills it again,
// with the room the earlier copies took, which the gathering counts too.
TEST(MediaRefillFreeSpace, ErsetzenFillsTheRoomItFrees)
{
    for (const TestMedium::Kind kind : {TestMedium::Tmpfs, TestMedium::Exfat}) {
        SCOPED_TRACE(TestMedium::Name(kind));
        MOUNT_OR_SKIP(medium, kind, 16);
        TempDir first, second;
        const auto earlier = Sources(first, 40, [](int) { return std::size_t(512) << 10; });
        const auto fresh = Sources(second, 40, [](int) { return std::size_t(600) << 10; });
        TJobSettings settings{medium->Path(), kFreeSpaceMedium, false, 5};
        settings.Verify = false;
        std::int32_t firstCopied = 0;
        {
            RecordingHost host(earlier);
            TCopyJob job;
            job.SetSeed(1);
            job.Run(settings, host, host);
            firstCopied = job.LastRun().Copied;
            ASSERT_GT(job.LastRun().Unplaced, 0) << "the first set should fill the stick";
        }
        RecordingHost host(fresh);
        host.refill = TRefillAnswer::Replace;
        TCopyJob job;
        job.SetSeed(2);
        job.Run(settings, host, host);
        EXPECT_EQ(job.LastRun().Replaced, firstCopied);
        EXPECT_EQ(job.LastRun().Deselected, 0) << "a file that fits once the stick is cleared was deselected";
        EXPECT_EQ(job.LastRun().Failed, 0) << testing::PrintToString(host.Warnings());
        // 600 KiB files where 512 KiB ones stood: about five sixths as many.
        EXPECT_GE(job.LastRun().Copied, firstCopied * 5 / 6 - 1);
        EXPECT_GT(job.LastRun().Unplaced, 0);
        for (const std::string& path : ListTree(medium->Path()))
            EXPECT_TRUE(path == "Disk001/" || path.find('_') != std::string::npos) << path;
    }
}

}  // namespace
