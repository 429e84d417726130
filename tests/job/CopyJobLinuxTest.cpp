// The job's behaviour that needs Linux to be shown: a file-size limit in a
// forked child, links, and the processors the process may use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "CopyJobFixture.h"
#include "system/FolderHandle.h"
#include "system/Paths.h"

namespace {

// ---- A copy that fails half-way ---------------------------------------------

TEST_F(CopyJobTest, CopyFailingHalfWayLeavesNoPartialTarget)
{
    host.entries.push_back(TSourceEntry{MakeSource("big.bin", 60000), true});  // not sparse
    host.entries.push_back(TSourceEntry{MakeSource("small.bin", 1000), true});
    // A copy from an earlier run of the same name must survive intact.
    ASSERT_TRUE(fs::create_directory(dest / "Disk001"));
    WriteFile(dest / "Disk001/001_big.bin", "earlier copy");
    WriteFile(dest / "Disk001/002_big.bin", "earlier copy");

    // The limit and the ignored SIGXFSZ stay in the forked child.
    const auto limitedRun = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {
            20000, 20000
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Run(kMb32);
        const Calls warnings = host.Warnings();
        const bool reported = warnings.size() == 1
            && (warnings[0]
                    == "1 File(s) konnten nicht kopiert werden.\n" + dest.Path()
                        + "/Disk001/001_big.bin: " + Reason(EFBIG)
                || warnings[0]
                    == "1 File(s) konnten nicht kopiert werden.\n" + dest.Path()
                        + "/Disk001/002_big.bin: " + Reason(EFBIG));
        const bool ended = host.LastStatus() == "Fertig mit Fehlern";
        if (!reported || !ended)
            for (const auto& call : host.calls)
                std::fprintf(stderr, "%s\n", call.c_str());
        ::_exit(reported && ended && job.LastRun().Copied == 1 ? 0 : 1);
    };
    EXPECT_EXIT(limitedRun(), ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(ReadFile(dest / "Disk001/001_big.bin"), "earlier copy");
    EXPECT_EQ(ReadFile(dest / "Disk001/002_big.bin"), "earlier copy");
    const std::vector<std::string> tree = ListTree(dest.Path());
    ASSERT_EQ(tree.size(), 4u) << "a partial file or temporary was left";
    // Either draw order is right: small.bin is copy 001 or 002.
    const auto smallCopy =
        std::find_if(tree.begin(), tree.end(), [](const std::string& entry) { return entry.ends_with("_small.bin"); });
    ASSERT_NE(smallCopy, tree.end());
    EXPECT_TRUE(*smallCopy == "Disk001/001_small.bin" || *smallCopy == "Disk001/002_small.bin") << *smallCopy;
    EXPECT_TRUE(SameContent(Source("small.bin"), dest / *smallCopy));
}

// ---- Many album folders under a limit of open files ---------------------------

TEST_F(CopyJobTest, ThousandsOfAlbumFoldersUnderTheUsualLimitOfOpenFiles)
{
    std::string why;
    const auto medium = TestMedium::Mount(TestMedium::Tmpfs, 64, why);
    if (!medium)
        GTEST_SKIP() << why;
    // 1,200 album folders of 5 in one disk folder, more than the limit;
    // tiny files on tmpfs keep it quick.
    constexpr int kFiles = 6000;
    for (int i = 0; i < kFiles; ++i)
        host.entries.push_back(TSourceEntry{MakeSource("t" + std::to_string(i) + ".mp3", 3), true});
    // The limit stays in the forked child; as the hard limit too, the run
    // cannot raise it.
    const auto limitedRun = [&] {
        const struct rlimit limit {
            1024, 1024
        };
        ::setrlimit(RLIMIT_NOFILE, &limit);
        job.SetCopyWorkers(4);
        job.SetSeed(1);
        job.Run(TJobSettings{medium->Path(), kMb32, true, 5}, host, host);
        for (const auto& warning : host.Warnings())
            std::fprintf(stderr, "%s\n", warning.c_str());
        ::_exit(job.LastRun().Copied == kFiles && job.LastRun().Failed == 0 ? 0 : 1);
    };
    EXPECT_EXIT(limitedRun(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_directory(*medium / "Disk001/Album1200"));
    EXPECT_FALSE(fs::exists(*medium / "Disk001/Album1201"));
}

// ---- Destinations ----------------------------------------------------------------

TEST_F(CopyJobTest, ALinkToAFolderIsADestination)
{
    TempDir links;
    host.entries = SelectedEntries({MakeSource("a.mp3", 10)});
    ASSERT_EQ(::symlink(dest.Path().c_str(), (links / "link").c_str()), 0);
    settings.DestinationPath = links / "link";
    job.Run(settings, host, host);
    EXPECT_EQ(host.calls.back(), "EnableCopy(true)");
    EXPECT_TRUE(SameContent(Source("a.mp3"), dest / "Disk001/001_a.mp3"));
}

// ---- The processors allowed ----------------------------------------------------

// Pinned to fewer processors (taskset, a cpuset), the job makes as many
// copies at the same time as it can run, not as many as the machine has.
TEST(CopyWorkers, CountOnlyTheProcessorsTheProcessMayUse)
{
    cpu_set_t previous;
    CPU_ZERO(&previous);
    ASSERT_EQ(::sched_getaffinity(0, sizeof previous, &previous), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &previous))
            allowed.push_back(cpu);
    }
    struct TCase {
        std::size_t Cpus;
        int Workers;  // one copy per processor and two more
    };
    for (const TCase& test : {TCase{1, 3}, TCase{2, 4}}) {
        if (allowed.size() < test.Cpus)
            continue;  // this machine has no second processor to give
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (std::size_t i = 0; i < test.Cpus; ++i)
            CPU_SET(allowed[i], &pinned);
        ASSERT_EQ(::sched_setaffinity(0, sizeof pinned, &pinned), 0);
        const int workers = TCopyJob::AutomaticCopyWorkers();
        ::sched_setaffinity(0, sizeof previous, &previous);
        EXPECT_EQ(workers, test.Workers) << test.Cpus << " processor(s)";
    }
}

// A disk or album folder that is a link is never followed: the copies
// would land in the folder it leads to and replace its 001_ files. The
// run says why it cannot use it.
struct LinkedFolderCase {
    const char* name;
    const char* link;  // below the destination
    std::int32_t tracks;
};

const LinkedFolderCase kLinkedFolderCases[] = {
    {"disk folder", "Disk001", 0},
    {"album folder", "Disk001/Album001", 5},
};

TEST_F(CopyJobTest, ADiskOrAlbumFolderThatIsALinkIsNotFollowed)
{
    for (const LinkedFolderCase& c : kLinkedFolderCases) {
        SCOPED_TRACE(c.name);
        TempDir elsewhere;
        WriteFile(elsewhere / "001_a.mp3", "the user's own file");
        fs::remove_all(PathOf(dest / "Disk001"));
        fs::create_directories(PathOf(FolderOf(dest / c.link)));
        fs::create_directory_symlink(PathOf(elsewhere.Path()), PathOf(dest / c.link));
        RecordingHost runHost(SelectedEntries({MakeSource(std::string("a.mp3"), 100)}));
        settings = {dest.Path(), kMb32, c.tracks > 0, c.tracks > 0 ? c.tracks : 5};
        job.Run(settings, runHost, runHost);
        EXPECT_EQ(ReadFile(elsewhere / "001_a.mp3"), "the user's own file");
        EXPECT_EQ(ListTree(elsewhere.Path()), std::vector<std::string>{"001_a.mp3"});
        EXPECT_EQ(runHost.Warnings(),
                  Calls{"1 File(s) konnten nicht kopiert werden.\n" + dest / c.link + ": " + kFolderIsLink});
        EXPECT_EQ(job.LastRun().Copied, 0);
    }
}

}  // namespace
