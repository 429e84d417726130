// What the gathering takes from the selection: below a selected folder the
// music files alone unless the run takes every file, a file selected one by
// one whatever its type, and the selection left as the user made it.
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

}  // namespace
