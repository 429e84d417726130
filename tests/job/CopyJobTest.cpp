// The job's whole runs, the same on every platform: settings it refuses,
// host-call sequences, the phases the view learns, a run whose every copy
// fails, a stop, a failed flush, the progress and the result. What one phase
// decides is tested through runs as well, in run/<Phase>Test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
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
    void ShowStatus(const TJobText& text) override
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

// ---- Failed copies are counted and reported --------------------------------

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
