// Copies made by several workers at once: for the same seed the run must be
// the one a single worker gives, call for call and file for file; a stop
// leaves nothing half made.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "CopyJobFixture.h"
#include "system/FileOps.h"
#include "system/Paths.h"

namespace {

// Changes the sources once gathering is over, when the copying begins.
class InjectingHost : public RecordingHost {
public:
    std::function<void()> atCopyStart;
    void ShowStatus(const std::string& text) override
    {
        RecordingHost::ShowStatus(text);
        if (text == "Init Filecopy" && atCopyStart)
            atCopyStart();
    }
};

struct ParallelCase {
    const char* name;
    std::int32_t medium;
    std::int32_t tracks;       // 0: no albums
    int smallFiles;            // 1 to 60 KiB of data each
    int bigFiles;              // 5 to 12 MiB each, sparse
    int removeEvery;           // every n-th source is gone when copying begins; 0: none
    bool growOne;              // one source grows then: changed since gathering
    const char* inTheWay;      // a file of this name, below the destination, blocks a folder
    bool earlierCopies;        // the destination holds 30 copies of s0 of an earlier run, selected again
    const char* firstFailure;  // how the reference run's report names its first failure
};

const ParallelCase kParallelCases[] = {
    {"32 MB, several disks", kMb32, 0, 40, 9, 0, false, nullptr, false, nullptr},
    {"32 MB, albums of 5", kMb32, 5, 40, 9, 0, false, nullptr, false, nullptr},
    {"free space, albums of 7", kFreeSpaceMedium, 7, 60, 3, 0, false, nullptr, false, nullptr},
    {"64 MB, sources gone or grown", kMb64, 0, 40, 9, 4, true, nullptr, false, nullptr},
    {"32 MB, second disk cannot be made", kMb32, 0, 30, 9, 0, false, "Disk002", false, "Disk002: "},
    // Copies fail in Album001 before Album002 turns out to be blocked: the
    // first failure named is a copy's, as one worker finds it.
    {"albums, copy fails before a blocked album", kMb32, 5, 30, 0, 3, false, "Disk001/Album002", false, "_"},
    {"free space, album blocked, sources gone", kFreeSpaceMedium, 5, 40, 2, 5, true, "Disk001/Album003", false,
     nullptr},
    {"earlier copies selected again", kMb32, 0, 1, 0, 0, false, nullptr, true, ": Ziel ist eine der Quelldateien"},
};

void PrintTo(const ParallelCase& c, std::ostream* os)
{
    *os << c.name;
}

// What a run leaves: every host call, the files and folders with their
// sizes, the selection afterwards and the summary.
struct RunOutcome {
    Calls calls;
    std::vector<std::string> tree;
    std::vector<bool> selected;
    TRunSummary summary;
};

class ParallelTest : public CopyJobTest, public ::testing::WithParamInterface<ParallelCase> {
protected:
    // Makes the same sources and destination again, runs with workers
    // copies at a time and checks that every copy equals its source.
    RunOutcome RunWith(int workers)
    {
        const ParallelCase& c = GetParam();
        for (const auto& folder : {src.Path(), dest.Path()})
            for (const auto& entry : fs::directory_iterator(PathOf(folder)))
                fs::remove_all(entry.path());

        InjectingHost run;
        std::map<std::string, std::string> byName;
        std::vector<std::string> sources;
        std::set<std::string> others;
        // With copies of an earlier run selected, the sources lie beside
        // them, so the pool's order (by path) is the same in every test run.
        const std::string sourceFolder = c.earlierCopies ? dest / "zz sources" : src.Path();
        fs::create_directories(PathOf(sourceFolder));
        std::uint32_t seed = 1;
        const auto add = [&](const std::string& name, std::int64_t size) {
            const std::string path = JoinPath(sourceFolder, name);
            if (size < (64 << 10))
                WriteFile(path, PatternBytes(static_cast<std::size_t>(size), seed));
            else
                WriteSparse(path, size, {{0, PatternBytes(512, seed)}, {size - 100, PatternBytes(100, seed + 1)}});
            seed += 2;
            byName[name] = path;
            sources.push_back(path);
            run.entries.push_back(TSourceEntry{path, true});
            if (c.earlierCopies)
                others.insert("zz sources/" + name);
        };
        for (int i = 0; i < c.smallFiles; ++i)
            add("s" + std::to_string(i) + ".mp3", 1024 + (i * 7919) % (59 * 1024));
        for (int i = 0; i < c.bigFiles; ++i)
            add("b" + std::to_string(i) + ".flac", (5LL << 20) + (i * 786433LL) % (7LL << 20));
        if (c.inTheWay) {
            fs::create_directories(PathOf(FolderOf(dest / c.inTheWay)));
            WriteFile(dest / c.inTheWay, "in the way");
            others.insert(c.inTheWay);
        }
        if (c.earlierCopies) {
            // Copies of s0 an earlier run made under every number s0 may get
            // now, spelt as the job spells its targets: wherever s0 is drawn,
            // its target is one of them.
            const std::string disk = JoinPath(dest.Path(), "Disk001");
            fs::create_directories(PathOf(disk));
            for (int i = 1; i <= 30; ++i) {
                const std::string name = Number3(i) + "_s0.mp3";
                const std::string earlier = JoinPath(disk, name);
                WriteFile(earlier, ReadFile(byName["s0.mp3"]));
                byName[name] = earlier;
                run.entries.push_back(TSourceEntry{earlier, true});
            }
        }
        run.atCopyStart = [&] {
            if (c.removeEvery > 0)
                for (std::size_t i = 0; i < sources.size(); i += static_cast<std::size_t>(c.removeEvery))
                    fs::remove(PathOf(sources[i]));
            if (c.growOne)
                std::ofstream(PathOf(sources[1]), std::ios::app) << "more";
        };

        settings = {dest.Path(), c.medium, c.tracks > 0, c.tracks > 0 ? c.tracks : 5};
        job.SetSeed(11);
        job.SetCopyWorkers(workers);
        job.Run(settings, run, run);

        RunOutcome outcome{run.calls, {}, {}, job.LastRun()};
        // What the result says is left free on the destination is the
        // temporary folder's, which others write to as well.
        for (auto& call : outcome.calls) {
            const auto left = call.find(" MB frei)");
            if (call.rfind("ShowResult(", 0) == 0 && left != std::string::npos)
                call = call.substr(0, call.rfind("; ", left)) + "; ? MB frei)";
        }
        CheckCopies(dest.Path(), byName, others);
        for (const auto& name : ListTree(dest.Path())) {
            const std::string path = dest / name;
            outcome.tree.push_back(name.back() == '/' ? name
                                                      : name + " " + std::to_string(fs::file_size(PathOf(path))));
        }
        for (const auto& entry : run.entries)
            outcome.selected.push_back(entry.Selected);
        EXPECT_EQ(LeftoverTemps(dest.Path()), Calls{});
        return outcome;
    }
};

TEST_P(ParallelTest, SameRunAsOneWorker)
{
    const ParallelCase& c = GetParam();
    const RunOutcome reference = RunWith(1);
    // The case shows what it is meant to.
    const Calls warnings = [&] {
        Calls found;
        for (const auto& call : reference.calls)
            if (call.starts_with("ShowWarning("))
                found.push_back(call);
        return found;
    }();
    if (c.firstFailure) {
        ASSERT_EQ(warnings.size(), 1u);
        const std::string& report = warnings[0];
        const std::string first = report.substr(report.find('\n') + 1);
        EXPECT_NE(first.find(c.firstFailure), std::string::npos) << report;
        if (std::string(c.firstFailure) == "_") {  // a copy, not the blocked folder
            EXPECT_EQ(first.find("Album002: "), std::string::npos) << report;
        }
    }
    if (c.removeEvery || c.inTheWay || c.earlierCopies) {
        EXPECT_GT(reference.summary.Failed, 0);
    } else {
        EXPECT_EQ(warnings, Calls{});
    }
    EXPECT_GT(reference.summary.Copied, 0);
    if (c.medium == kMb32 && c.bigFiles > 0) {
        EXPECT_GE(reference.summary.Disks, 3);
    }

    for (int workers : {2, 4, 7}) {
        const RunOutcome parallel = RunWith(workers);
        EXPECT_EQ(parallel.calls, reference.calls) << workers << " workers";
        EXPECT_EQ(parallel.tree, reference.tree) << workers << " workers";
        EXPECT_EQ(parallel.selected, reference.selected) << workers << " workers";
        EXPECT_EQ(parallel.summary.Copied, reference.summary.Copied) << workers << " workers";
        EXPECT_EQ(parallel.summary.Failed, reference.summary.Failed) << workers << " workers";
        EXPECT_EQ(parallel.summary.Deselected, reference.summary.Deselected) << workers << " workers";
        EXPECT_EQ(parallel.summary.Disks, reference.summary.Disks) << workers << " workers";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelTest, ::testing::ValuesIn(kParallelCases), CaseName{});

// ---- A stop while several copies are under way ------------------------------

TEST_F(CopyJobTest, StopWithSeveralCopiesUnderWayLeavesOnlyWholeCopies)
{
    // Eight chunks each, with data throughout: every copy takes a while.
    std::map<std::string, std::string> sourceByName;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "p" + std::to_string(i) + ".bin";
        WriteFile(Source(name), PatternBytes(8 << 20, 200 + i));
        host.entries.push_back(TSourceEntry{Source(name), true});
        sourceByName[name] = Source(name);
    }
    const std::int64_t size = 8 << 20;
    const auto jobThread = std::this_thread::get_id();
    bool otherThread = false;
    std::set<std::string> underWay, whole, underWayAtStop;
    job.SetCopyWorkers(4);
    job.SetChunkObserver([&](const std::string& target, std::int64_t written) {
        otherThread = otherThread || std::this_thread::get_id() != jobThread;
        if (!underWayAtStop.empty())
            return;
        if (written < size) {
            underWay.insert(target);
        } else {
            underWay.erase(target);
            whole.insert(target);
        }
        if (underWay.size() >= 2) {
            underWayAtStop = underWay;
            job.RequestStop();
        }
    });
    Run(kMb64);

    EXPECT_FALSE(otherThread) << "the observer ran on a worker's thread";
    ASSERT_GE(underWayAtStop.size(), 2u) << "never two copies under way at once";
    EXPECT_TRUE(job.LastRun().Stopped);
    EXPECT_EQ(host.Warnings(), Calls{});
    const Calls tail(host.calls.end() - 2, host.calls.end());
    EXPECT_EQ(tail, (Calls{"ShowStatus(Abgebrochen)", "EnableCopy(true)"}));
    // Exactly the copies that were whole before the stop are there, each
    // complete; the ones under way removed themselves.
    EXPECT_EQ(LeftoverTemps(dest.Path()), Calls{});
    std::set<std::string> present;
    for (const auto& [copy, source] : CheckCopies(dest.Path(), sourceByName))
        present.insert(fs::weakly_canonical(PathOf(dest / copy)).string());
    std::set<std::string> expected;
    for (const auto& target : whole)
        expected.insert(fs::weakly_canonical(PathOf(target)).string());
    EXPECT_EQ(present, expected);
    EXPECT_EQ(job.LastRun().Copied, static_cast<std::int32_t>(whole.size()));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "StepProgress"),
              static_cast<std::ptrdiff_t>(host.entries.size() + whole.size()));
}

}  // namespace
