// The job's rules, the same on every platform: settings it refuses,
// host-call sequences, numbering, albums, capacities, deselection,
// failures, a stop, the progress and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <new>
#include <set>
#include <stdexcept>

#include "CopyJobFixture.h"
#include "system/Flush.h"
#include "system/Paths.h"

namespace {

constexpr std::int32_t kFreeSpace = kFreeSpaceMedium;
constexpr std::int64_t kMiB = 1 << 20;

// ---- The door: settings it cannot use, errors from inside a run ----------------
// It refuses the first at its door and never lets the second escape.

struct DoorCase {
    const char* name;
    std::int32_t medium;
    bool albums;
    std::int32_t tracks;
    const char* warning;  // nullptr: the run goes ahead
};

const DoorCase kDoorCases[] = {
    {"medium -1", -1, false, 5, "Ungültiges Medium: -1"},
    {"medium 8", 8, true, 5, "Ungültiges Medium: 8"},
    {"albums of 0 tracks", 0, true, 0, "Ungültige Anzahl Tracks pro Album: 0 (5 bis 50)"},
    {"albums of 4 tracks", 0, true, 4, "Ungültige Anzahl Tracks pro Album: 4 (5 bis 50)"},
    {"albums of 51 tracks", 3, true, 51, "Ungültige Anzahl Tracks pro Album: 51 (5 bis 50)"},
    {"no albums, tracks unused", 2, false, 0, nullptr},
    {"the smallest album", 3, true, 5, nullptr},
    {"the largest album", 0, true, 50, nullptr},
};

TEST(CopyJobDoor, RefusesSettingsOutOfRangeBeforeAnything)
{
    for (const DoorCase& c : kDoorCases) {
        TempDir src, dest;
        WriteFile(src / "a.mp3", "abc");
        RecordingHost host({TSourceEntry{src / "a.mp3", true}});
        TJobSettings settings;
        settings.DestinationPath = dest.Path();
        settings.MediumIndex = c.medium;
        settings.MakeAlbums = c.albums;
        settings.TracksPerAlbum = c.tracks;
        TCopyJob job;
        job.Run(settings, host, host);
        if (c.warning) {
            EXPECT_EQ(host.calls,
                      (Calls{"EnableCopy(false)", "ShowStatus(Init)", std::string("ShowWarning(") + c.warning + ")",
                             "EnableCopy(true)", "ShowStatus(Ungültige Einstellungen)", "RepaintWindow"}))
                << c.name;
            EXPECT_TRUE(host.pathRequests.empty()) << c.name;
            EXPECT_TRUE(ListTree(dest.Path()).empty()) << c.name;
        } else {
            EXPECT_EQ(host.calls.back(), "EnableCopy(true)") << c.name;
            EXPECT_EQ(job.LastRun().Copied, 1) << c.name;
        }
        EXPECT_EQ(job.LastError(), "") << c.name;
    }
}

// A host that fails at one of its calls, as a window could (or memory could
// run out there).
class FailingHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    enum class Failure { None, Runtime, NoMemory, Unknown };
    Failure atPath = Failure::None;
    bool failEverything = false;

    std::string SourcePath(std::int32_t index) const override
    {
        Throw(atPath);
        return RecordingHost::SourcePath(index);
    }
    void ShowStatus(const std::string& text) override
    {
        if (failEverything)
            throw std::runtime_error("window gone");
        RecordingHost::ShowStatus(text);
    }
    void EnableCopy(bool enabled) override
    {
        if (failEverything)
            throw std::runtime_error("window gone");
        RecordingHost::EnableCopy(enabled);
    }

private:
    static void Throw(Failure failure)
    {
        switch (failure) {
        case Failure::None: return;
        case Failure::Runtime: throw std::runtime_error("host failed");
        case Failure::NoMemory: throw std::bad_alloc();
        case Failure::Unknown: throw 42;
        }
    }
};

TEST(CopyJobDoor, AnErrorInsideTheRunEndsItAndGivesCopyBack)
{
    struct ErrorCase {
        const char* name;
        FailingHost::Failure failure;
        const char* error;
    };
    const ErrorCase cases[] = {
        {"host throws", FailingHost::Failure::Runtime, "host failed"},
        {"no memory", FailingHost::Failure::NoMemory, nullptr},
        {"not an exception class", FailingHost::Failure::Unknown, "Unbekannter Fehler"},
    };
    for (const ErrorCase& c : cases) {
        TempDir src, dest;
        WriteFile(src / "a.mp3", "abc");
        FailingHost host({TSourceEntry{src / "a.mp3", true}});
        host.atPath = c.failure;
        TJobSettings settings;
        settings.DestinationPath = dest.Path();
        TCopyJob job;
        EXPECT_NO_THROW(job.Run(settings, host, host)) << c.name;
        ASSERT_GE(host.calls.size(), 2u) << c.name;
        EXPECT_EQ(host.calls[host.calls.size() - 2], "ShowStatus(Abgebrochen)") << c.name;
        EXPECT_EQ(host.calls.back(), "EnableCopy(true)") << c.name;
        if (c.error)
            EXPECT_EQ(job.LastError(), c.error) << c.name;
        else
            EXPECT_FALSE(job.LastError().empty()) << c.name;
        EXPECT_TRUE(ListTree(dest.Path()).empty()) << c.name;

        // The same job object runs normally afterwards: nothing was left over.
        host.atPath = FailingHost::Failure::None;
        host.calls.clear();
        job.Run(settings, host, host);
        EXPECT_EQ(job.LastError(), "") << c.name;
        EXPECT_EQ(job.LastRun().Copied, 1) << c.name;
        EXPECT_EQ(host.calls.back(), "EnableCopy(true)") << c.name;
    }
}

TEST(CopyJobDoor, AHostThatFailsEverywhereStillDoesNotThrow)
{
    TempDir dest;
    FailingHost host;
    host.failEverything = true;
    TJobSettings settings;
    settings.DestinationPath = dest.Path();
    TCopyJob job;
    EXPECT_NO_THROW(job.Run(settings, host, host));
    EXPECT_EQ(job.LastError(), "window gone");
    settings.MediumIndex = 9;  // the refusal's own host calls fail too
    EXPECT_NO_THROW(job.Run(settings, host, host));
    EXPECT_EQ(job.LastError(), "window gone");
}

// ---- The frame: whole host-call sequences ------------------------------------

struct EntrySpec {
    const char* name;  // created in the source folder unless kind says otherwise
    int size;          // bytes; -1: no file at all
    bool selected;
};

struct SequenceCase {
    const char* name;
    std::vector<EntrySpec> entries;
    Calls calls;
    std::vector<std::int32_t> positions;  // of the bar, 0 to 1000
    std::vector<bool> selectedAfter;
    std::vector<std::int32_t> probed;  // entries asked for their path
    std::vector<std::string> tree;     // below the destination
};

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

// The bar goes from 0 to 1000 once per run.
const Calls kStart = {"EnableCopy(false)", "ShowStatus(Init)", "SetProgressMax(1000)", "ShowStatus(Hole Fileinfos)",
                      "RepaintWindow"};
// Every copy is on the medium before "Fertig", and read back from it. The
// result comes just before "Fertig", and what the gathering deselected is
// told only after it.
Calls Finish(const std::string& result, const std::string& information = {})
{
    Calls calls = {"ShowStatus(Schreibe auf das Medium)", "RepaintWindow",
                   "ShowStatus(Prüfe die Kopien)",        "RepaintWindow",
                   "ShowResult(" + result + ")",          "ShowStatus(Fertig)"};
    if (!information.empty())
        calls.push_back("ShowInformation(" + information + ")");
    calls.push_back("EnableCopy(true)");
    return calls;
}
const Calls kNothingLeft = {"ShowWarning(Zumindest ein File auswählen!)", "EnableCopy(true)",
                            "ShowStatus(Kein File ausgewählt)", "RepaintWindow"};

Calls Join(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const SequenceCase kSequences[] = {
    {"empty source list", {}, Join({kStart, kNothingLeft}), {0, 1000}, {}, {}, {}},
    {"nothing selected",
     {{"a.mp3", 10, false}, {"b.mp3", 10, false}},
     Join({kStart, kNothingLeft}),
     {0, 10, 20, 1000},
     {false, false},
     {},
     {}},
    {"every selected file fails",
     {{"empty.mp3", 0, true}, {"other.mp3", 5, false}, {"gone.mp3", -1, true}},
     Join({kStart,
           {"DeselectSource(0)", "DeselectSource(2)",
            "ShowInformation(2 File(s) wieder deselektiert.\nempty.mp3: leer\ngone.mp3: nicht lesbar)"},
           kNothingLeft}),
     {0, 6, 13, 20, 1000},
     {false, false, false},
     {0, 2},
     {}},
    // 10 bytes to copy and to read back: the bar's 980 after the gathering's
    // 20 go half to each; the flush's share of 10 bytes is none.
    {"mixed",
     {{"a.mp3", 7, true}, {"empty.mp3", 0, true}, {"skip.mp3", 9, false}, {"b.mp3", 3, true}},
     Join({kStart,
           {"DeselectSource(1)", "ShowStatus(Init Filecopy)", "RepaintWindow", "ShowStatus(Kopiere Files Disk 1)",
            "RepaintWindow"},
           Finish("2 Files, 1 Disk, 0 MB kopiert", "1 File(s) wieder deselektiert.\nempty.mp3: leer")}),
     {0, 5, 10, 15, 20, 363, 510, 853, 1000},
     {true, false, false, true},
     {0, 1, 3},
     {"Disk001/", "Disk001/001_*", "Disk001/002_*"}},
    {"all fit, none deselected",
     {{"only.mp3", 1, true}},
     Join({kStart,
           {"ShowStatus(Init Filecopy)", "RepaintWindow", "ShowStatus(Kopiere Files Disk 1)", "RepaintWindow"},
           Finish("1 File, 1 Disk, 0 MB kopiert")}),
     {0, 20, 510, 1000},
     {true},
     {0},
     {"Disk001/", "Disk001/001_only.mp3"}},
};

class SequenceTest : public CopyJobTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, HostCallsInOrder)
{
    const SequenceCase& c = GetParam();
    for (const auto& e : c.entries) {
        if (e.size >= 0)
            MakeSource(e.name, e.size);
        host.entries.push_back(TSourceEntry{Source(e.name), e.selected});
    }
    Run(kMb32);

    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(host.progressPositions, c.positions);
    std::vector<bool> selected;
    for (const auto& e : host.entries)
        selected.push_back(e.Selected);
    EXPECT_EQ(selected, c.selectedAfter);
    EXPECT_EQ(host.pathRequests, c.probed);

    // Copies whose name depends on the draw are matched by their number.
    const std::vector<std::string> tree = ListTree(dest.Path());
    ASSERT_EQ(tree.size(), c.tree.size());
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const std::string& want = c.tree[i];
        if (!want.empty() && want.back() == '*')
            EXPECT_EQ(tree[i].substr(0, want.size() - 1), want.substr(0, want.size() - 1));
        else
            EXPECT_EQ(tree[i], want);
    }
    const auto copies = CheckedCopies();
    std::set<std::string> sources;
    for (const auto& [copy, source] : copies)
        sources.insert(source);
    EXPECT_EQ(sources.size(), copies.size()) << "a source copied twice";
}

INSTANTIATE_TEST_SUITE_P(Runs, SequenceTest, ::testing::ValuesIn(kSequences), CaseName{});

// A selection larger than the batches the gathering measures together: every
// entry is still asked for, taken or deselected, and stepped in its order.
TEST_F(CopyJobTest, LargeSelectionIsGatheredInOrder)
{
    enum Kind { Unselected, Missing, Empty, Folder, Good };
    const std::string empty = MakeSource("empty.mp3", 0);
    // A folder with nothing in it: deselected, yet no file to count.
    const std::string emptyFolder = Source("empty folder");
    fs::create_directory(PathOf(emptyFolder));
    const int count = 4500;
    Calls expected = kStart;
    std::vector<std::int32_t> asked;
    int good = 0;
    int deselected = 0;
    for (int i = 0; i < count; ++i) {
        const auto kind = static_cast<Kind>(i % 5);
        std::string path;
        switch (kind) {
        case Unselected: path = Source("never-looked-at.mp3"); break;
        case Missing: path = Source("gone" + std::to_string(i) + ".mp3"); break;
        case Empty: path = empty; break;
        case Folder: path = emptyFolder; break;
        case Good: path = MakeSource("good" + std::to_string(i) + ".mp3", 3); break;
        }
        host.entries.push_back(TSourceEntry{path, kind != Unselected});
        if (kind != Unselected)
            asked.push_back(i);
        if (kind == Missing || kind == Empty || kind == Folder) {
            expected.push_back("DeselectSource(" + std::to_string(i) + ")");
            deselected += kind != Folder;
        }
        good += kind == Good;
    }
    Run(kMb32);

    ASSERT_GE(host.calls.size(), expected.size());
    EXPECT_EQ(Calls(host.calls.begin(), host.calls.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // The first three files deselected by name; the empty folder has none.
    EXPECT_EQ(host.calls.end()[-2], "ShowInformation(" + std::to_string(deselected)
                                        + " File(s) wieder deselektiert.\ngone1.mp3: nicht lesbar\nempty.mp3: "
                                          "leer\ngone6.mp3: nicht lesbar\n…)");
    EXPECT_EQ(host.pathRequests, asked);
    EXPECT_EQ(job.LastRun().Deselected, deselected);
    EXPECT_EQ(job.LastRun().Copied, good);
    EXPECT_EQ(CheckedCopies().size(), static_cast<std::size_t>(good));
}

// ---- The capacity boundary ----------------------------------------------------

struct BoundaryCase {
    const char* name;
    std::int32_t medium;
    std::int64_t size;
    bool placed;
};
const BoundaryCase kBoundaries[] = {
    {"exactly 32 MB", kMb32, 33554432, true},
    {"one byte over 32 MB", kMb32, 33554433, false},
    {"one byte", kMb32, 1, true},
    {"empty", kMb32, 0, false},
    {"over 4 GiB must not wrap to 100", kMb32, (4LL << 30) + 100, false},
    {"2 GiB", kCd74, 2LL << 30, false},
    {"exactly 74 min", kCd74, 676331520, true},
    {"one byte over 74 min", kCd74, 676331521, false},
    {"over 32 MB fits 64 MB", kMb64, 33554433, true},
    {"exactly DVD", kDvd, 4655677440, true},
    {"one byte over DVD", kDvd, 4655677441, false},
    {"over 4 GiB fits DVD", kDvd, (4LL << 30) + 100, true},
    {"exactly BD", kBd, 24777850880, true},
    {"one byte over BD", kBd, 24777850881, false},
};

TEST_F(CopyJobTest, CapacityBoundary)
{
    for (const auto& c : kBoundaries) {
        if (TooLargeHere(c.placed ? c.size : 0, c.name))
            continue;
        TempDir out;
        RecordingHost one({TSourceEntry{MakeSource(std::string(c.name) + ".bin", c.size), true}});
        settings.DestinationPath = out.Path();
        settings.MediumIndex = c.medium;
        // Gigabytes of holes: a read-back would read every one of them.
        settings.Verify = false;
        job.SetSeed(1);
        job.Run(settings, one, one);

        EXPECT_EQ(one.entries[0].Selected, c.placed) << c.name;
        EXPECT_EQ(job.LastRun().Copied, c.placed ? 1 : 0) << c.name;
        EXPECT_EQ(job.LastRun().Deselected, c.placed ? 0 : 1) << c.name;
        const std::string copy = out / ("Disk001/001_" + std::string(c.name) + ".bin");
        if (c.placed) {
            EXPECT_TRUE(SameContent(Source(std::string(c.name) + ".bin"), copy)) << c.name;
        } else {
            EXPECT_EQ(ListTree(out.Path()), std::vector<std::string>{}) << c.name;
            EXPECT_EQ(one.Warnings(), Calls{"Zumindest ein File auswählen!"}) << c.name;
        }
    }
}

// ---- Albums ---------------------------------------------------------------------

struct AlbumCase {
    const char* name;
    std::int32_t tracks;
    int candidates;
    std::int64_t size;
    std::vector<std::string> tree;  // copies as "NNN_"
};

const AlbumCase kAlbums[] = {
    {"one candidate", 5, 1, 10, {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_"}},
    {"five tracks, five candidates",
     5,
     5,
     10,
     {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_", "Disk001/Album001/002_", "Disk001/Album001/003_",
      "Disk001/Album001/004_", "Disk001/Album001/005_"}},
    {"five tracks, six candidates",
     5,
     6,
     10,
     {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_", "Disk001/Album001/002_", "Disk001/Album001/003_",
      "Disk001/Album001/004_", "Disk001/Album001/005_", "Disk001/Album002/", "Disk001/Album002/006_"}},
    // Four of 8 MiB fill 32 MB exactly; the fifth draw does not fit, but it
    // reaches the album boundary while two are left and opens Album002.
    {"last draw of a disk opens an empty album",
     5,
     6,
     8 << 20,
     {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_", "Disk001/Album001/002_", "Disk001/Album001/003_",
      "Disk001/Album001/004_", "Disk001/Album002/", "Disk002/", "Disk002/Album001/", "Disk002/Album001/001_",
      "Disk002/Album001/002_"}},
    // The same with only one left: no album folder is opened for it.
    {"no empty album for the last candidate",
     5,
     5,
     8 << 20,
     {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_", "Disk001/Album001/002_", "Disk001/Album001/003_",
      "Disk001/Album001/004_", "Disk002/", "Disk002/Album001/", "Disk002/Album001/001_"}},
};

TEST_F(CopyJobTest, AlbumFolders)
{
    for (const auto& c : kAlbums) {
        TempDir out;
        RecordingHost albumHost;
        const auto byName = MakeSelectedSources(albumHost, c.candidates, c.size, "t", ".mp3");
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        settings.MakeAlbums = true;
        settings.TracksPerAlbum = c.tracks;
        settings.Verify = false;  // the bar as the copying leaves it
        job.SetSeed(7);
        job.Run(settings, albumHost, albumHost);

        std::vector<std::string> tree = ListTree(out.Path());
        for (auto& entry : tree)  // the file names behind the numbers come from the draw
            if (entry.back() != '/')
                entry = entry.substr(0, entry.rfind('_') + 1);
        EXPECT_EQ(tree, c.tree) << c.name;
        EXPECT_EQ(CheckCopies(out.Path(), byName).size(), static_cast<std::size_t>(c.candidates)) << c.name;
        EXPECT_EQ(albumHost.progressPosition, 1000) << c.name;
    }
}

// ---- Many copies, many disks ------------------------------------------------------

struct CountCase {
    const char* name;
    std::int32_t medium;
    int candidates;
    std::int64_t size;
    int disks;
    std::set<std::string> names;  // among the copies' disk folders and numbers, every copy's distinct
};

const CountCase kCounts[] = {
    // Tiny files all fit into one disk folder: the 1000th copy is "1000_".
    {"1000 copies in one disk",
     kMb32,
     1000,
     3,
     1,
     {"Disk001/001_", "Disk001/009_", "Disk001/010_", "Disk001/099_", "Disk001/100_", "Disk001/999_", "Disk001/1000_"}},
    // Just over half of 32 MB each: one copy per disk, the last disk is Disk1000.
    {"1000 disks",
     kMb32,
     1000,
     (16 << 20) + 1,
     1000,
     {"Disk001/001_", "Disk009/001_", "Disk010/001_", "Disk099/001_", "Disk100/001_", "Disk999/001_", "Disk1000/001_"}},
    {"400 MiB on 74 min", kCd74, 3, 400LL << 20, 3, {"Disk001/001_", "Disk002/001_", "Disk003/001_"}},
};

TEST_F(CopyJobTest, NumbersBeyond999)
{
    for (const auto& c : kCounts) {
        if (TooLargeHere(c.candidates * c.size, c.name))
            continue;
        TempDir out;
        RecordingHost countHost;
        const auto byName = MakeSelectedSources(countHost, c.candidates, c.size, "f", ".bin");
        settings.DestinationPath = out.Path();
        settings.MediumIndex = c.medium;
        settings.MakeAlbums = false;
        settings.Verify = false;  // the calls and the bar as the copying leaves them
        job.SetSeed(3);
        job.Run(settings, countHost, countHost);

        const auto copies = CheckCopies(out.Path(), byName);
        EXPECT_EQ(copies.size(), static_cast<std::size_t>(c.candidates)) << c.name;
        std::set<std::string> made, sources;
        for (const auto& [copy, source] : copies) {
            made.insert(copy.substr(0, copy.find('_') + 1));
            sources.insert(source);
        }
        EXPECT_EQ(made.size(), copies.size()) << c.name << ": two copies under one number";
        for (const auto& name : c.names)
            EXPECT_EQ(made.count(name), 1u) << c.name << ": no " << name;
        EXPECT_EQ(sources.size(), copies.size()) << c.name;
        EXPECT_EQ(job.LastRun().Disks, c.disks) << c.name;
        const Calls calls = countHost.calls;
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const auto& call) { return call.rfind("ShowStatus(Kopiere", 0) == 0; }),
                  c.disks)
            << c.name;
        EXPECT_EQ(calls.end()[-7], "ShowStatus(Kopiere Files Disk " + std::to_string(c.disks) + ")") << c.name;
        EXPECT_EQ(countHost.progressPosition, 1000) << c.name;
    }
}

// Today's discs in whole gigabytes (sparse sources, no real space): the
// counts per disk folder show the 64-bit capacities at work.
struct DiscCase {
    const char* name;
    std::int32_t medium;
    int candidates;
    std::vector<int> perDisk;
};
const DiscCase kDiscs[] = {
    {"DVD", kDvd, 10, {4, 4, 2}},
    {"DVD DL", kDvdDl, 9, {7, 2}},
    {"BD", kBd, 24, {23, 1}},
};

TEST_F(CopyJobTest, TodaysDiscsHoldWholeGigabytes)
{
    for (const auto& c : kDiscs) {
        if (TooLargeHere(c.candidates * (1LL << 30), c.name))
            continue;
        TempDir out;
        RecordingHost discHost;
        const auto byName = MakeSelectedSources(discHost, c.candidates, 1LL << 30, "g", ".bin");
        settings = {out.Path(), c.medium, false, 5};
        settings.Verify = false;  // gigabytes of holes: a read-back would read every one of them
        job.SetSeed(5);
        job.Run(settings, discHost, discHost);

        const auto copies = CheckCopies(out.Path(), byName);
        std::vector<int> perDisk(c.perDisk.size());
        for (const auto& [copy, source] : copies) {
            const int disk = std::stoi(copy.substr(4, 3));
            ASSERT_LE(disk, static_cast<int>(perDisk.size())) << c.name << ": " << copy;
            ++perDisk[disk - 1];
        }
        EXPECT_EQ(perDisk, c.perDisk) << c.name;
        EXPECT_EQ(job.LastRun().Copied, c.candidates) << c.name;
        EXPECT_EQ(discHost.Warnings(), Calls{}) << c.name;
    }
}

// ---- The phases: what the view learns besides the status ------------------------

TEST_F(CopyJobTest, TheViewLearnsEachPhaseAfterTheStatusThatNamesIt)
{
    struct PhaseCase {
        const char* name;
        bool selected;
        bool verify;
        std::int32_t medium;
        bool destinationThere;
        bool stopAtFirstChunk;
        Calls phases;  // each with the status shown last before it
    };
    const PhaseCase cases[] = {
        {"copied and read back",
         true,
         true,
         kMb32,
         true,
         false,
         {"Init:Init", "Gathering:Hole Fileinfos", "Copying:Init Filecopy", "Flushing:Schreibe auf das Medium",
          "Checking:Prüfe die Kopien", "Done:Fertig"}},
        {"copied, no read-back",
         true,
         false,
         kMb32,
         true,
         false,
         {"Init:Init", "Gathering:Hole Fileinfos", "Copying:Init Filecopy", "Flushing:Schreibe auf das Medium",
          "Done:Fertig"}},
        {"stopped while copying",
         true,
         true,
         kMb32,
         true,
         true,
         {"Init:Init", "Gathering:Hole Fileinfos", "Copying:Init Filecopy", "Done:Abgebrochen"}},
        {"nothing selected",
         false,
         true,
         kMb32,
         true,
         false,
         {"Init:Init", "Gathering:Hole Fileinfos", "Done:Kein File ausgewählt"}},
        {"no destination", true, true, kMb32, false, false, {"Init:Init", "Done:Kein Zielordner"}},
        {"medium out of range", true, true, 99, true, false, {"Init:Init", "Done:Ungültige Einstellungen"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        TempDir out;
        RecordingHost view({TSourceEntry{MakeSource("phase" + std::to_string(n++) + ".mp3", 10), c.selected}});
        TCopyJob phasesJob;  // a stop holds for every later run of its job
        if (c.stopAtFirstChunk)
            phasesJob.SetChunkObserver([&phasesJob](const std::string&, std::int64_t) { phasesJob.RequestStop(); });
        settings.DestinationPath = c.destinationThere ? out.Path() : out / "missing";
        settings.MediumIndex = c.medium;
        settings.Verify = c.verify;
        phasesJob.Run(settings, view, view);
        EXPECT_EQ(view.phases, c.phases) << c.name;
        // The window's safe removal waits for this, not for the status text.
        EXPECT_EQ(phasesJob.LastRun().Finished, c.phases.back() == "Done:Fertig") << c.name;
    }
}

// ---- Random draws ---------------------------------------------------------------

TEST_F(CopyJobTest, EveryCandidateIsEquallyLikelyToBeDrawnFirst)
{
    const std::vector<std::string> names = {"a.mp3", "b.mp3", "c.mp3"};
    for (const auto& name : names)
        host.entries.push_back(TSourceEntry{MakeSource(name, 10), true});
    std::map<std::string, int> first;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        TempDir out;
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        job.SetSeed(seed);
        job.Run(settings, host, host);
        for (const auto& name : names)
            if (fs::exists(PathOf(out / ("Disk001/001_" + name))))
                ++first[name];
    }
    for (const auto& name : names)  // about 100 each; 60 is far outside chance
        EXPECT_GT(first[name], 60) << name;
}

TEST_F(CopyJobTest, SameSeedSameOrderAndTheClockVaries)
{
    for (int i = 0; i < 8; ++i)
        host.entries.push_back(TSourceEntry{MakeSource("s" + std::to_string(i) + ".mp3", 10), true});
    const auto order = [&](std::optional<std::uint64_t> seed) {
        TempDir out;
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        job.SetSeed(seed);
        job.Run(settings, host, host);
        return ListTree(out.Path());
    };
    EXPECT_EQ(order(5), order(5));
    // Three clock-seeded runs all alike would happen once in 1.6e9 times.
    const auto a = order(std::nullopt), b = order(std::nullopt), c = order(std::nullopt);
    EXPECT_FALSE(a == b && b == c);
}

// The draws pick from the candidates in the order of the user's collation.
// The same seed draws the same places whatever the files are called, so a
// run over names every collation orders alike shows the places, and a run
// over names German orders its own way must take them in German order.
TEST_F(CopyJobTest, DrawsFromTheCandidatesInTheUsersCollation)
{
    const GermanCollation german;
    if (!german.Missing().empty())
        GTEST_SKIP() << german.Missing();
    // The names of the copies in Disk001, in the order they were made.
    const auto drawn = [&](const std::vector<std::string>& names) {
        host.entries.clear();
        for (const auto& name : names)
            host.entries.push_back(TSourceEntry{MakeSource(name, 10), true});
        TempDir out;
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        job.SetSeed(11);
        job.Run(settings, host, host);
        std::vector<std::string> copies;
        for (const auto& entry : ListTree(out.Path()))
            if (entry.rfind("Disk001/", 0) == 0 && entry.back() != '/')
                copies.push_back(entry.substr(std::string("Disk001/001_").size()));
        return copies;  // ListTree sorts, and the numbers have three digits
    };
    // Each draw's place among the candidates left, from names every
    // collation orders alike.
    const std::vector<std::string> ordered = {"n1.mp3", "n2.mp3", "n3.mp3", "n4.mp3", "n5.mp3"};
    std::vector<std::size_t> places;
    std::vector<std::string> left = ordered;
    for (const auto& name : drawn(ordered)) {
        const auto place = std::find(left.begin(), left.end(), name);
        ASSERT_NE(place, left.end()) << name;
        places.push_back(static_cast<std::size_t>(place - left.begin()));
        left.erase(place);
    }
    ASSERT_EQ(places.size(), ordered.size());
    // The names drawn at those places from candidates in the order given.
    const auto replayed = [&](std::vector<std::string> sorted) {
        std::vector<std::string> names;
        for (const std::size_t place : places) {
            names.push_back(sorted[place]);
            sorted.erase(sorted.begin() + static_cast<std::ptrdiff_t>(place));
        }
        return names;
    };
    const std::vector<std::string> expected =
        replayed({"apfel.mp3", "\u00c4pfel.mp3", "Birne.mp3", "zebra.mp3", "Zug.mp3"});
    EXPECT_EQ(drawn({"Zug.mp3", "Birne.mp3", "zebra.mp3", "\u00c4pfel.mp3", "apfel.mp3"}), expected);
    // The byte order would have drawn them otherwise.
    EXPECT_NE(replayed({"Birne.mp3", "Zug.mp3", "apfel.mp3", "zebra.mp3", "\u00c4pfel.mp3"}), expected);
}

// ---- Destination that is no folder -------------------------------------------

TEST_F(CopyJobTest, DestinationThatIsNoFolderEndsBeforeAnyProbe)
{
    // The process's folder holds a folder named like the computer node, so a
    // relative name would find somewhere to write.
    TempDir cwd;
    ASSERT_TRUE(fs::create_directory(PathOf(cwd / "Computer")));
    WriteFile(dest / "file.txt", "x");
    const fs::path previous = fs::current_path();
    fs::current_path(PathOf(cwd.Path()));

    // A folder relative to the current one is no destination, nor on
    // Windows one relative to the current drive ("\\Computer").
    // Each says why, in the system's words where the system refused it.
#ifdef _WIN32
    const std::string missing = Reason(2), noFolder = Reason(267);  // ERROR_FILE_NOT_FOUND, ERROR_DIRECTORY
#else
    const std::string missing = Reason(ENOENT), noFolder = Reason(ENOTDIR);
#endif
    const std::string relative = "kein absoluter Pfad";
    const std::pair<std::string, std::string> cases[] = {
        {"", relative},           {"Computer", relative},      {"Computer/", relative},
        {"\\Computer", relative}, {dest / "missing", missing}, {dest / "file.txt", noFolder}};
    for (const auto& [path, reason] : cases) {
        RecordingHost badHost({TSourceEntry{MakeSource("a.mp3", 10), true}});
        settings.DestinationPath = path;
        job.Run(settings, badHost, badHost);
        EXPECT_EQ(badHost.calls,
                  (Calls{"EnableCopy(false)", "ShowStatus(Init)",
                         "ShowWarning(Kein gültiger Zielordner: " + path + ": " + reason + ")", "EnableCopy(true)",
                         "ShowStatus(Kein Zielordner)", "RepaintWindow"}))
            << path;
        EXPECT_TRUE(job.LastRun().Refused) << path;
        EXPECT_TRUE(badHost.pathRequests.empty()) << path;
        EXPECT_TRUE(badHost.entries[0].Selected) << path;
    }
    fs::current_path(previous);
    EXPECT_EQ(ListTree(cwd.Path()), std::vector<std::string>{"Computer/"});
    EXPECT_EQ(ListTree(dest.Path()), std::vector<std::string>{"file.txt"});
}

// ---- Failed copies are counted and reported --------------------------------

TEST_F(CopyJobTest, FailedCopiesAreReported)
{
    // Three disks of one copy each: Disk002 cannot be made (a file has its
    // name), Disk003 exists already and keeps what it holds.
    for (const char* name : {"x.mp3", "y.mp3", "z.mp3"})
        host.entries.push_back(TSourceEntry{MakeSource(name, (20 << 20)), true});
    WriteFile(dest / "Disk002", "in the way");
    ASSERT_TRUE(fs::create_directory(PathOf(dest / "Disk003")));
    WriteFile(dest / "Disk003/notes.txt", "mine");
    settings.Verify = false;  // the calls and the bar as the copying leaves them
    Run(kMb32);

    ASSERT_EQ(ListTree(dest.Path()).size(), 6u);  // Disk001/ + copy, Disk002, Disk003/ + copy + notes
    const auto copies = CheckedCopies({"Disk002", "Disk003/notes.txt"});
    ASSERT_EQ(copies.size(), 2u);
    // The first failure named is the cause, the folder, not the copy into it;
    // the disks counted are those that hold a copy.
    const Calls tail(host.calls.end() - 4, host.calls.end());
    EXPECT_EQ(tail,
              (Calls{"ShowResult(2 Files, 2 Disks, 40 MB kopiert, 1 nicht)", "ShowStatus(Fertig mit Fehlern)",
                     "ShowWarning(1 File(s) konnten nicht kopiert werden.\n" + JoinPath(dest.Path(), "Disk002") + ": "
                         + Reason(ErrorCode("exists")) + ")",
                     "EnableCopy(true)"}));
    EXPECT_EQ(ReadFile(dest / "Disk002"), "in the way");
    EXPECT_EQ(ReadFile(dest / "Disk003/notes.txt"), "mine");
    EXPECT_EQ(host.progressPosition, 1000);
    EXPECT_EQ(job.LastRun().Disks, 2);
    EXPECT_EQ(job.LastRun().Copied, 2);
    EXPECT_EQ(job.LastRun().Failed, 1);
}

TEST_F(CopyJobTest, EveryCopyFailingEndsWithErrorsNotFertig)
{
    for (const char* name : {"a.mp3", "b.mp3"})
        host.entries.push_back(TSourceEntry{MakeSource(name, 10), true});
    WriteFile(dest / "Disk001", "in the way");
    Run(kMb32);

    // No disk folder holds a copy; the warning comes after the status.
    const Calls expected =
        Join({kStart,
              {"ShowStatus(Init Filecopy)", "RepaintWindow", "ShowStatus(Kopiere Files Disk 1)", "RepaintWindow",
               "ShowStatus(Schreibe auf das Medium)", "RepaintWindow",
               "ShowResult(0 Files, 0 Disks, 0 MB kopiert, 2 nicht)", "ShowStatus(Fertig mit Fehlern)",
               "ShowWarning(2 File(s) konnten nicht kopiert werden.\n" + JoinPath(dest.Path(), "Disk001") + ": "
                   + Reason(ErrorCode("exists")) + ")",
               "EnableCopy(true)"}});
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(ListTree(dest.Path()), Calls{"Disk001"});
    EXPECT_FALSE(job.LastRun().Finished);
}

// ---- Never overwrite a source ------------------------------------------------

// The destination is where an earlier run put its copies, and one of them is
// selected again. When song.mp3 is drawn first, its target
// Disk001/001_song.mp3 is that selected file, still waiting to be copied.
TEST_F(CopyJobTest, NeverReplacesASourceOfTheRun)
{
    const std::string song = MakeSource("song.mp3", 5000);
    std::set<std::string> outcomes;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        TempDir out;
        ASSERT_TRUE(fs::create_directory(PathOf(out / "Disk001")));
        // Spelt as the job spells its targets, as a file list would give it.
        const std::string earlier = JoinPath(JoinPath(out.Path(), "Disk001"), "001_song.mp3");
        const std::string earlierContent = PatternBytes(3000, 99);
        WriteFile(earlier, earlierContent);
        RecordingHost seedHost(SelectedEntries({song, earlier}));
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        job.SetSeed(seed);
        job.Run(settings, seedHost, seedHost);

        EXPECT_EQ(ReadFile(earlier), earlierContent) << "seed " << seed;
        if (fs::exists(PathOf(out / "Disk001/001_001_song.mp3"))) {  // the earlier copy came first
            outcomes.insert("earlier first");
            EXPECT_EQ(ReadFile(out / "Disk001/001_001_song.mp3"), earlierContent);
            EXPECT_EQ(ReadFile(out / "Disk001/002_song.mp3"), ReadFile(song));
            EXPECT_EQ(seedHost.Warnings(), Calls{});
            EXPECT_EQ(job.LastRun().Failed, 0);
        } else {
            outcomes.insert("song first");
            EXPECT_EQ(ListTree(out.Path()), (Calls{"Disk001/", "Disk001/001_song.mp3", "Disk001/002_001_song.mp3"}));
            EXPECT_EQ(ReadFile(out / "Disk001/002_001_song.mp3"), earlierContent);
            EXPECT_EQ(
                seedHost.Warnings(),
                Calls{"1 File(s) konnten nicht kopiert werden.\n" + earlier + ": Ziel ist eine der Quelldateien"});
            EXPECT_EQ(seedHost.LastStatus(), "Fertig mit Fehlern");
            EXPECT_EQ(job.LastRun().Failed, 1);
        }
        EXPECT_EQ(LeftoverTemps(out.Path()), Calls{});
    }
    EXPECT_EQ(outcomes.size(), 2u) << "the seeds did not reach both draw orders";
}

// ---- A source that changed since it was measured ------------------------------

// Grows once the gathering has measured it, before the first copy: its
// bytes no longer match what the disk folder counted.
class GrowingHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    std::string grows;
    void ShowStatus(const std::string& text) override
    {
        RecordingHost::ShowStatus(text);
        if (text == "Init Filecopy")
            std::ofstream(grows, std::ios::app) << std::string(1000, 'x');
    }
};

TEST_F(CopyJobTest, SourceChangedSinceGatheringIsNotCopied)
{
    GrowingHost growing(
        SelectedEntries({MakeSource("grows.mp3", 5000), MakeSource("stays.mp3", 4000), MakeSource("empty.mp3", 0)}));
    growing.grows = Source("grows.mp3");
    settings = {dest.Path(), kMb32, false, 5};
    job.SetSeed(4);
    job.Run(settings, growing, growing);

    const auto warnings = growing.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("1 File(s) konnten nicht kopiert werden.\n"
                                        + JoinPath(JoinPath(dest.Path(), "Disk001"), "00")));
    EXPECT_TRUE(warnings[0].ends_with("_grows.mp3: Datei hat sich seit dem Einlesen geändert")) << warnings[0];
    const auto tree = ListTree(dest.Path());
    ASSERT_EQ(tree.size(), 2u) << "only the unchanged file is on the medium";
    EXPECT_TRUE(tree[1].ends_with("_stays.mp3"));
    EXPECT_EQ(growing.LastStatus(), "Fertig mit Fehlern");
}

// ---- Stopping a run ---------------------------------------------------------------

// One copy at a time, and a stop asked for at the first chunk of copy number
// copy (1: the first); targets gets each copy's target as it begins.
void StopInCopy(TCopyJob& job, int copy, std::vector<std::string>& targets)
{
    job.SetCopyWorkers(1);
    job.SetChunkObserver([&job, copy, &targets](const std::string& target, std::int64_t) {
        if (targets.empty() || targets.back() != target)
            targets.push_back(target);
        if (static_cast<int>(targets.size()) == copy)
            job.RequestStop();
    });
}

TEST_F(CopyJobTest, StopEndsTheRunAndRemovesTheCopyInProgress)
{
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        WriteFile(Source(name), PatternBytes(3 << 20, name[0]));  // three chunks each, no holes
        host.entries.push_back(TSourceEntry{Source(name), true});
    }
    // The copy in progress is the second one alone.
    std::vector<std::string> targets;
    StopInCopy(job, 2, targets);
    Run(kMb32);

    ASSERT_EQ(targets.size(), 2u);
    EXPECT_TRUE(job.LastRun().Stopped);
    EXPECT_EQ(job.LastRun().Copied, 1);
    EXPECT_EQ(host.Warnings(), Calls{}) << "a stopped run asks nothing more";
    // What was made stands in place of the progress text and its time left.
    const Calls tail(host.calls.end() - 3, host.calls.end());
    EXPECT_EQ(tail, (Calls{"ShowResult(1 File, 1 Disk, 3 MB kopiert)", "ShowStatus(Abgebrochen)", "EnableCopy(true)"}));
    const auto tree = ListTree(dest.Path());
    ASSERT_EQ(tree.size(), 2u) << "the second copy was left behind";
    EXPECT_EQ(PathOf(dest / tree[1]).lexically_normal(), PathOf(targets[0]).lexically_normal());
    const std::string first = FileNameOf(targets[0]).substr(4);
    EXPECT_TRUE(SameContent(Source(first), targets[0]));

    // The job stays stopped: a later run ends before it writes anything.
    TempDir again;
    settings.DestinationPath = again.Path();
    RecordingHost later(SelectedEntries({Source("a.bin")}));
    job.Run(settings, later, later);
    EXPECT_EQ(ListTree(again.Path()), Calls{});
    EXPECT_EQ(later.calls.back(), "EnableCopy(true)");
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
    std::vector<std::string> targets;
    StopInCopy(job, c.stopAtCopy, targets);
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

// ---- The end of a run --------------------------------------------------------------

TEST_F(CopyJobTest, FailedFlushIsReportedNotFertig)
{
    host.entries = SelectedEntries({MakeSource("a.mp3", 100)});
    InjectFlushFailure(ErrorCode("io"));
    Run(kMb32);
    InjectFlushFailure(0);

    // The copies are still read back: a failed write costs some of them.
    const Calls tail(host.calls.end() - 8, host.calls.end());
    EXPECT_EQ(tail,
              (Calls{"ShowStatus(Schreibe auf das Medium)", "RepaintWindow", "ShowStatus(Prüfe die Kopien)",
                     "RepaintWindow", "ShowResult(1 File, 1 Disk, 0 MB kopiert)", "ShowStatus(Fertig mit Fehlern)",
                     "ShowWarning(Schreiben auf das Medium fehlgeschlagen: " + dest.Path() + ": "
                         + Reason(ErrorCode("io")) + ")",
                     "EnableCopy(true)"}));
    EXPECT_TRUE(job.LastRun().FlushFailed);
}

// Whether the process a leftover is named for has ended or its number is in
// use again by another program: what no live run holds goes. The staging
// folder of a live run stays.
TEST_F(CopyJobTest, RunRemovesTheLeftoversOfAKilledRun)
{
    ASSERT_TRUE(fs::create_directories(PathOf(dest / "Disk001/Album001")));
    const std::string ended = ".vantrel-" + std::to_string(EndedProcessId()) + "-1";
    const std::string reused = ".vantrel-" + std::to_string(LiveProcessId()) + "-2";
    for (const auto& leftover : {ended, reused}) {
        WriteFile(dest / ("Disk001/" + leftover), "part of a copy");
        WriteFile(dest / ("Disk001/Album001/" + leftover), "part of a copy");
    }
    TFsResult why;
    const TFolderRef disk = TFolderHandle::Open(dest / "Disk001", why);
    ASSERT_TRUE(disk) << why.error;
    const TFolderRef live = TFolderHandle::CreateStaging(disk, why);
    ASSERT_TRUE(live) << why.error;
    const std::string staging = FileNameOf(live->Path());
    host.entries = SelectedEntries({MakeSource("a.mp3", 100)});
    Run(kMb32, 5);

    // How the live run marks its staging folder as in use is its platform's business.
    Calls left = ListTree(dest.Path());
    std::erase_if(left, [&](const std::string& entry) { return entry.rfind("Disk001/" + staging + "/.", 0) == 0; });
    EXPECT_EQ(left, (Calls{"Disk001/", "Disk001/" + staging + "/", "Disk001/Album001/", "Disk001/Album001/001_a.mp3"}));
}

// ---- A run's progress and result -------------------------------------------------

int FilesDoneOf(const std::string& progress)
{
    const std::size_t count = progress.starts_with("Prüfe ") ? std::string("Prüfe ").size() : 0;
    return std::stoi(progress.substr(count, progress.find('/') - count));
}

TEST_F(CopyJobTest, ProgressTextCountsUpAndTheResultSaysWhatWasMade)
{
    MakeSelectedSources(host, 7, kMiB, "t", ".mp3");
    Run(kMb32, 5);

    // Counted from none to all, never back, first the copies, the copy in
    // progress named below the destination, then their check.
    const auto& texts = host.progressTexts;
    const auto checking =
        std::find_if(texts.begin(), texts.end(), [](const std::string& text) { return text.starts_with("Prüfe "); });
    ASSERT_GE(checking - texts.begin(), 8);
    const std::string& copied = checking[-1];
    EXPECT_EQ(texts.front(), "0/7 Files, 0/7 MB|");
    EXPECT_EQ(copied.substr(0, copied.find('|')), "7/7 Files, 7/7 MB");
    const std::string lastCopy = copied.substr(copied.find('|') + 1);
    EXPECT_EQ(PathOf(lastCopy).parent_path(), PathOf("Disk001/Album002")) << lastCopy;
    EXPECT_EQ(Utf8Of(PathOf(lastCopy).filename()).rfind("007_t", 0), 0u) << lastCopy;
    EXPECT_EQ(*checking, "Prüfe 0/7 Files, 0/7 MB|");
    EXPECT_EQ(texts.back(), "Prüfe 7/7 Files, 7/7 MB|");
    ASSERT_EQ(texts.end() - checking, 8);
    for (std::size_t i = 1; i < texts.size(); ++i) {
        if (texts.begin() + static_cast<std::ptrdiff_t>(i) != checking) {
            EXPECT_LE(FilesDoneOf(texts[i - 1]), FilesDoneOf(texts[i])) << texts[i - 1] << " then " << texts[i];
        }
    }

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
    const Calls calls = host.calls;
    ASSERT_GE(calls.size(), 3u);
    const std::string result = calls.end()[-3];
    EXPECT_EQ(result.rfind("ShowResult(3 Files, 1 Disk, 0 MB kopiert; ", 0), 0u) << result;
    EXPECT_EQ(result.substr(result.size() - 9), " MB frei)") << result;
    EXPECT_EQ(host.progressTexts.front(), "0/3 Files, 0/0 MB|");
}

}  // namespace
