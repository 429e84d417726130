// The job's behaviour that needs Linux to be shown: a file-size limit in a
// forked child, and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

#include "CopyJobFixture.h"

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
        const bool ended = host.calls.end()[-2] == "ShowStatus(Fertig mit Fehlern)";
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

}  // namespace
