// Copies made by several workers at once. TCopyWorkers itself: outcomes
// come back in the order handed in, a stop ends what is under way and makes
// nothing more, one worker copies on the caller's thread. And the job with
// workers: for the same seed the run must be the one a single worker gives,
// call for call and file for file; a stop leaves nothing half made.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "CopyJobFixture.h"
#include "run/CopyWorkers.h"
#include "system/Paths.h"

namespace {

using namespace std::chrono_literals;

// ---- TCopyWorkers ---------------------------------------------------------------

// What the copier saw, shared with the workers' threads.
struct CopyLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> copied;  // sources, in the order their copies ended
    std::set<std::thread::id> threads;
    int started = 0;

    void Started(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++started;
        threads.insert(thread);
        changed.notify_all();
    }
    void Ended(const std::string& source)
    {
        std::lock_guard<std::mutex> lock(mutex);
        copied.push_back(source);
        changed.notify_all();
    }
    // Waits until done() holds, at most 10 s; whether it does.
    template <typename Condition> bool WaitUntil(Condition done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, done);
    }
};

TCopyOrder Order(const std::string& source)
{
    TCopyOrder order;
    order.Source = source;
    order.Target = "to/" + source;
    return order;
}

std::string OutcomeText(const TFsResult& outcome)
{
    if (outcome.ok)
        return "ok";
    return outcome.kind == TFsError::Refused ? "refused" : outcome.error;
}

std::shared_ptr<std::atomic<bool>> NoStop()
{
    return std::make_shared<std::atomic<bool>>(false);
}

TEST(CopyWorkers, OutcomesComeBackInTheOrderHandedIn)
{
    // The first copy ends last: it waits until every other one has ended.
    // Copies of c1, c3, ... fail; r4 is refused without being copied.
    CopyLog log;
    const auto caller = std::this_thread::get_id();
    std::vector<std::pair<std::string, std::thread::id>> observed;
    TCopyWorkers workers(
        4,
        [&](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
            log.Started(std::this_thread::get_id());
            if (order.Source == "c0") {
                EXPECT_TRUE(log.WaitUntil([&] { return log.copied.size() == 6; })) << "the others never ended";
            }
            proceed(100);
            log.Ended(order.Source);
            const int n = order.Source[1] - '0';
            return n % 2 == 0
                ? TFsResult{}
                : TFsResult{.ok = false, .kind = TFsError::Other, .error = "broken " + order.Source, .code = 5};
        },
        [&](const std::string& target, std::int64_t written) {
            observed.emplace_back(target + " " + std::to_string(written), std::this_thread::get_id());
        },
        NoStop());
    EXPECT_EQ(workers.Count(), 4);
    for (const char* source : {"c0", "c1", "c2", "c3"})
        workers.Hand(Order(source));
    workers.HandOutcome(Order("r4"), TFsResult::Refused());
    for (const char* source : {"c5", "c6", "c7"})
        workers.Hand(Order(source));

    std::vector<std::string> outcomes;
    while (workers.Pending()) {
        const TCopyWorkers::TDone done = workers.TakeOldest();
        EXPECT_TRUE(done.Overlapped);
        outcomes.push_back(done.Order.Source + ": " + OutcomeText(done.Outcome));
    }
    EXPECT_EQ(outcomes,
              (Calls{"c0: ok", "c1: broken c1", "c2: ok", "c3: broken c3", "r4: refused", "c5: broken c5", "c6: ok",
                     "c7: broken c7"}));
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.copied.back(), "c0");
    EXPECT_EQ(log.started, 7);
    EXPECT_EQ(log.threads.count(caller), 0u) << "a copy was made on the caller's thread";
    EXPECT_GE(log.threads.size(), 2u);
    // Every chunk is told on the caller's thread, as the copies come back.
    ASSERT_EQ(observed.size(), 7u);
    std::set<std::string> told;
    for (const auto& [note, thread] : observed) {
        told.insert(note);
        EXPECT_EQ(thread, caller) << note;
    }
    EXPECT_EQ(told,
              (std::set<std::string>{"to/c0 100", "to/c1 100", "to/c2 100", "to/c3 100", "to/c5 100", "to/c6 100",
                                     "to/c7 100"}));
}

TEST(CopyWorkers, AStopEndsTheCopiesUnderWayAndMakesNoMore)
{
    // Two workers, both in a copy that goes on until proceed says no.
    CopyLog log;
    const auto stop = NoStop();
    TCopyWorkers workers(
        2,
        [&](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
            log.Started(std::this_thread::get_id());
            for (std::int64_t written = 1; proceed(written); ++written)
                std::this_thread::sleep_for(1ms);
            log.Ended(order.Source);
            return TFsResult::Stopped();
        },
        nullptr, stop);
    for (const char* source : {"a", "b", "c", "d", "e"})
        workers.Hand(Order(source));
    ASSERT_TRUE(log.WaitUntil([&] { return log.started == 2; }));
    stop->store(true);

    std::vector<std::string> outcomes;
    while (workers.Pending()) {
        const TCopyWorkers::TDone done = workers.TakeOldest();
        outcomes.push_back(done.Order.Source + (done.Outcome.kind == TFsError::Stopped ? " stopped" : " not stopped"));
    }
    EXPECT_EQ(outcomes, (Calls{"a stopped", "b stopped", "c stopped", "d stopped", "e stopped"}));
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.started, 2) << "a copy began after the stop";
    std::sort(log.copied.begin(), log.copied.end());
    EXPECT_EQ(log.copied, (Calls{"a", "b"}));
}

TEST(CopyWorkers, OneWorkerCopiesOnTheCallersThreadAsItIsHandedIn)
{
    for (const int count : {1, 0, -3}) {
        const auto caller = std::this_thread::get_id();
        Calls calls;
        TCopyWorkers workers(
            count,
            [&](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                calls.push_back("copy " + order.Source);
                proceed(7);
                return order.Source == "b"
                    ? TFsResult{.ok = false, .kind = TFsError::Other, .error = "broken b", .code = 5}
                    : TFsResult{};
            },
            [&](const std::string& target, std::int64_t written) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                calls.push_back("told " + target + " " + std::to_string(written));
            },
            NoStop());
        EXPECT_EQ(workers.Count(), 1) << count;
        workers.Hand(Order("a"));
        EXPECT_EQ(calls, (Calls{"copy a", "told to/a 7"})) << "made in Hand, " << count;
        EXPECT_TRUE(workers.OldestDone());
        workers.Hand(Order("b"));
        EXPECT_EQ(calls.size(), 4u) << count;

        const TCopyWorkers::TDone a = workers.TakeOldest();
        const TCopyWorkers::TDone b = workers.TakeOldest();
        EXPECT_FALSE(workers.Pending());
        EXPECT_EQ(a.Order.Source, "a");
        EXPECT_TRUE(a.Outcome.ok);
        EXPECT_FALSE(a.Overlapped);
        EXPECT_EQ(b.Order.Source, "b");
        EXPECT_EQ(b.Outcome.error, "broken b");
        EXPECT_FALSE(b.Overlapped);
    }
}

// ---- The job with several workers ---------------------------------------------------

// Changes the sources once gathering is over, when the copying begins.
class InjectingHost : public RecordingHost {
public:
    std::function<void()> atCopyStart;
    void ShowStatus(const TJobText& text) override
    {
        RecordingHost::ShowStatus(text);
        if (text.Text() == "Init Filecopy" && atCopyStart)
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
    int destMegabytes = 0;     // the destination is a tmpfs this small, larger media after Ja; 0: a folder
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
    // 2 MB of copies onto 1 MB: the medium is full before the copies end,
    // and copies made side by side would take the room of earlier draws.
    {"32 MB onto 1 MB after Ja", kMb32, 0, 70, 0, 0, false, nullptr, false, nullptr, 1},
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
    RunOutcome RunWith(int workers, const std::string& destination)
    {
        const ParallelCase& c = GetParam();
        for (const auto& folder : {src.Path(), destination})
            for (const auto& entry : fs::directory_iterator(PathOf(folder)))
                fs::remove_all(entry.path());

        InjectingHost run;
        std::map<std::string, std::string> byName;
        std::vector<std::string> sources;
        std::set<std::string> others;
        // With copies of an earlier run selected, the sources lie beside
        // them, so the pool's order (by path) is the same in every test run.
        const std::string sourceFolder = c.earlierCopies ? destination + "/zz sources" : src.Path();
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
            fs::create_directories(PathOf(FolderOf(destination + "/" + c.inTheWay)));
            WriteFile(destination + "/" + c.inTheWay, "in the way");
            others.insert(c.inTheWay);
        }
        if (c.earlierCopies) {
            // Copies of s0 an earlier run made under every number s0 may get
            // now, spelt as the job spells its targets: wherever s0 is drawn,
            // its target is one of them.
            const std::string disk = JoinPath(destination, "Disk001");
            fs::create_directories(PathOf(disk));
            for (int i = 1; i <= 30; ++i) {
                const std::string name = (i < 10 ? "00" : "0") + std::to_string(i) + "_s0.mp3";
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

        settings = {destination, c.medium, c.tracks > 0, c.tracks > 0 ? c.tracks : 5};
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
        CheckCopies(destination, byName, others);
        for (const auto& name : ListTree(destination)) {
            const std::string path = destination + "/" + name;
            outcome.tree.push_back(name.back() == '/' ? name
                                                      : name + " " + std::to_string(fs::file_size(PathOf(path))));
        }
        for (const auto& entry : run.entries)
            outcome.selected.push_back(entry.Selected);
        EXPECT_EQ(LeftoverTemps(destination), Calls{});
        return outcome;
    }
};

TEST_P(ParallelTest, SameRunAsOneWorker)
{
    const ParallelCase& c = GetParam();
    std::unique_ptr<TestMedium> small;
    if (c.destMegabytes > 0) {
#ifdef _WIN32
        GTEST_SKIP() << "no small medium to mount here";
#else
        std::string why;
        small = TestMedium::Mount(TestMedium::Tmpfs, c.destMegabytes, why);
        if (!small)
            GTEST_SKIP() << why;
#endif
    }
    const std::string destination = small ? small->Path() : dest.Path();
    const RunOutcome reference = RunWith(1, destination);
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
    if (c.destMegabytes) {
        EXPECT_TRUE(reference.summary.MediumFull);
        EXPECT_GT(reference.summary.Unplaced, 0);
    } else if (c.removeEvery || c.inTheWay || c.earlierCopies) {
        EXPECT_GT(reference.summary.Failed, 0);
    } else {
        EXPECT_EQ(warnings, Calls{});
    }
    EXPECT_GT(reference.summary.Copied, 0);
    // The disk folders that hold a copy; a blocked one holds none.
    if (c.medium == kMb32 && c.bigFiles > 0) {
        EXPECT_GE(reference.summary.Disks, c.inTheWay ? 2 : 3);
    }

    for (int workers : {2, 4, 7}) {
        const RunOutcome parallel = RunWith(workers, destination);
        EXPECT_EQ(parallel.calls, reference.calls) << workers << " workers";
        EXPECT_EQ(parallel.tree, reference.tree) << workers << " workers";
        EXPECT_EQ(parallel.selected, reference.selected) << workers << " workers";
        EXPECT_EQ(parallel.summary.Copied, reference.summary.Copied) << workers << " workers";
        EXPECT_EQ(parallel.summary.Failed, reference.summary.Failed) << workers << " workers";
        EXPECT_EQ(parallel.summary.Deselected, reference.summary.Deselected) << workers << " workers";
        EXPECT_EQ(parallel.summary.Disks, reference.summary.Disks) << workers << " workers";
        EXPECT_EQ(parallel.summary.Unplaced, reference.summary.Unplaced) << workers << " workers";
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
    // The result counts the copies that were whole.
    const Calls tail(host.calls.end() - 2, host.calls.end());
    EXPECT_EQ(tail, (Calls{"ShowStatus(Abgebrochen)", "EnableCopy(true)"}));
    EXPECT_TRUE(host.calls.end()[-3].starts_with("ShowResult(" + std::to_string(whole.size()) + " File"))
        << host.calls.end()[-3];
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
}

}  // namespace
