// The copies on their way, run through the job: a disk folder that cannot
// be made, a source of the run never replaced, a source changed since it was
// measured, and the leftovers of a killed run.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "CopyJobFixture.h"
#include "system/FolderHandle.h"
#include "system/Paths.h"

namespace {

class CopyPipelineTest : public CopyJobTest {};

// ---- Failed copies are counted and reported --------------------------------

TEST_F(CopyPipelineTest, FailedCopiesAreReported)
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

// ---- Never overwrite a source ------------------------------------------------

// The destination is where an earlier run put its copies, and one of them is
// selected again. When song.mp3 is drawn first, its target
// Disk001/001_song.mp3 is that selected file, still waiting to be copied.
TEST_F(CopyPipelineTest, NeverReplacesASourceOfTheRun)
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
    void ShowStatus(const TJobText& text) override
    {
        RecordingHost::ShowStatus(text);
        if (text.Text() == "Init Filecopy")
            std::ofstream(grows, std::ios::app) << std::string(1000, 'x');
    }
};

TEST_F(CopyPipelineTest, SourceChangedSinceGatheringIsNotCopied)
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

// ---- The leftovers of a killed run -------------------------------------------------

// Whether the process a leftover is named for has ended or its number is in
// use again by another program: what no live run holds goes. The staging
// folder of a live run stays.
TEST_F(CopyPipelineTest, RunRemovesTheLeftoversOfAKilledRun)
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

}  // namespace
