// What the gathering takes from the selection: below a selected folder the
// music files alone unless the run takes every file, a file selected one by
// one whatever its type, and the selection left as the user made it; a large
// selection asked for in its order, and what fits a medium at the boundary
// of its capacity.
#include <gtest/gtest.h>

#include <algorithm>

#include "CopyJobFixture.h"

namespace {

class GatheringTest : public CopyJobTest {
protected:
    // The file names below the destination, without their numbers.
    std::multiset<std::string> CopiedNames() const
    {
        std::multiset<std::string> names;
        for (const std::string& path : ListTree(dest.Path())) {
            const std::string name = path.substr(path.rfind('/', path.size() - 2) + 1);
            if (path.back() != '/')
                names.insert(name.substr(name.find('_') + 1));
        }
        return names;
    }

    std::multiset<std::string> NamesOf(bool music) const
    {
        std::multiset<std::string> names;
        for (const CollectionFile& file : kCollection) {
            const std::string name = Utf8Of(PathOf(file.Path).filename());
            if (file.Music == music && name.rfind("._", 0) != 0)
                names.insert(name);
        }
        return names;
    }
};

struct MusicOnlyCase {
    const char* name;
    bool musicOnly;
    int copied;
    const char* resultEnd;  // of the result line
};

const MusicOnlyCase kMusicOnlyCases[] = {
    {"music files only", true, kCollectionMusic + 1, "kopiert; 14 andere Files übergangen)"},
    {"every file", false, kCollectionMusic + kCollectionOthers + 1, "kopiert)"},
};

class MusicOnlyTest : public GatheringTest, public ::testing::WithParamInterface<MusicOnlyCase> {};

// The two artist folders and a booklet selected by hand.
TEST_P(MusicOnlyTest, FoldersGiveTheirMusicAndAHandPickedFileIsTaken)
{
    const MusicOnlyCase& c = GetParam();
    MakeCollection(src.Path());
    const std::string booklet = MakeSource("booklet.pdf", 500);
    host.entries = SelectedEntries({Source("Artist A"), Source("Artist B"), booklet});
    settings.MusicOnly = c.musicOnly;
    Run(kCd74, 5);

    std::multiset<std::string> expected = NamesOf(true);
    if (!c.musicOnly) {
        const std::multiset<std::string> others = NamesOf(false);
        expected.insert(others.begin(), others.end());
    }
    expected.insert("booklet.pdf");
    EXPECT_EQ(CopiedNames(), expected);
    EXPECT_EQ(job.LastRun().Copied, c.copied);
    EXPECT_EQ(job.LastRun().NotMusic, c.musicOnly ? kCollectionOthers : 0);
    EXPECT_EQ(job.LastRun().Deselected, 0);
    const Calls calls = host.calls;
    const auto result = std::find_if(calls.begin(), calls.end(),
                                     [](const std::string& call) { return call.rfind("ShowResult(", 0) == 0; });
    ASSERT_NE(result, calls.end());
    EXPECT_TRUE(result->ends_with(c.resultEnd)) << *result;
    // Left out is not deselected: every entry keeps its selection.
    for (const TSourceEntry& entry : host.entries)
        EXPECT_TRUE(entry.Selected) << entry.Path;
}

INSTANTIATE_TEST_SUITE_P(Collection, MusicOnlyTest, ::testing::ValuesIn(kMusicOnlyCases), CaseName());

// A folder of covers and scans alone: nothing to copy, and the warning says
// why; the folder stays selected, for a run that takes every file.
TEST_F(GatheringTest, AFolderWithoutMusicWarnsAndStaysSelected)
{
    MakeCollection(src.Path());
    host.entries = SelectedEntries({Source("Artist B/Scans")});
    Run(kCd74);
    EXPECT_EQ(host.Warnings(),
              Calls{"Zumindest ein File auswählen!\n2 andere Files übergangen (aus Ordnern nur Musik-Files)."});
    EXPECT_EQ(ListTree(dest.Path()), Calls{});
    EXPECT_TRUE(host.entries[0].Selected);
}

// A folder of nothing but empty files could never give a copy: it loses its
// selection, as an empty file selected by hand does.
TEST_F(GatheringTest, AFolderOfNothingUsableIsDeselected)
{
    fs::create_directories(PathOf(Source("Empty")));
    WriteFile(Source("Empty/a.mp3"), "");
    WriteFile(Source("Empty/b.mp3"), "");
    WriteFile(Source("empty.mp3"), "");
    MakeSource("song.mp3", 100);
    host.entries = SelectedEntries({Source("Empty"), Source("empty.mp3"), Source("song.mp3")});
    Run(kCd74);
    EXPECT_EQ(job.LastRun().Copied, 1);
    EXPECT_EQ(job.LastRun().Deselected, 3);
    EXPECT_FALSE(host.entries[0].Selected);
    EXPECT_FALSE(host.entries[1].Selected);
    EXPECT_TRUE(host.entries[2].Selected);
}

// ---- A large selection ----------------------------------------------------------

// A selection larger than the batches the gathering measures together: every
// entry is still asked for, taken or deselected, and stepped in its order.
TEST_F(GatheringTest, LargeSelectionIsGatheredInOrder)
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

TEST_F(GatheringTest, CapacityBoundary)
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

}  // namespace
