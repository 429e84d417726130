// The error paths of a run: copies that throw, an observer that throws, and
// no thread to be had. Each must end with nothing left behind and nothing
// hanging.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <new>
#include <system_error>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CopyJob.h"
#include "FaultFs.h"
#include "system/FileCopy.h"
#include "TestSupport.h"
#include "threads/QuietThread.h"

namespace {

using namespace std::chrono_literals;

// ---- A copy that throws ------------------------------------------------------------

// Where the copy has a temporary name (no unnamed files), an exception from
// inside it (no memory, a progress callback) must take that name with it:
// this process's own temporaries are never taken for leftovers.
TEST(ThrowingCopy, LeavesNoTemporaryBehind)
{
    TempDir dir;
    WriteFile(dir / "a.mp3", PatternBytes(300 << 10, 3));
    TCopyMemo memo;
    memo.NoUnnamedFiles = true;
    TCopyRequest request;
    request.memo = &memo;
    request.proceed = [](std::int64_t) -> bool { throw std::bad_alloc(); };
    EXPECT_THROW(CopyFileReplacing(dir / "a.mp3", dir / "b.mp3", request), std::bad_alloc);
    EXPECT_EQ(ListTree(dir.Path()), std::vector<std::string>{"a.mp3"});
}

// The chunk observer throws at the first chunk: the run ends by that error
// (LastError) instead of waiting for ever for the copy that waits for the
// observer, and leaves no temporary on a medium without unnamed files.
TEST(ThrowingObserver, EndsTheRunWithItsErrorAndNoTemporary)
{
    std::string why;
    const auto fs = FaultFs::Mount(why);
    if (!fs)
        GTEST_SKIP() << why;
    TempDir src;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(src / ("t" + std::to_string(i) + ".mp3"));
        WriteFile(paths.back(), PatternBytes(600 << 10, static_cast<std::uint32_t>(i + 1)));
    }
    for (int workers : {1, 4}) {
        std::filesystem::remove_all(*fs / "Disk001");
        RecordingHost host(SelectedEntries(paths));
        auto job = std::make_shared<TCopyJob>();
        job->SetCopyWorkers(workers);
        job->SetChunkObserver([](const std::string&, std::int64_t) { throw std::runtime_error("observer failed"); });
        const TJobSettings settings{fs->Path(), 2, false, 5};
        auto run = std::async(std::launch::async, [job, &host, settings] { job->Run(settings, host, host); });
        const bool ended = run.wait_for(10s) == std::future_status::ready;
        EXPECT_TRUE(ended) << workers << " workers: Run did not return";
        if (!ended) {
            job->RequestStop();  // cannot reach the hung run; the test leaves it behind
            run.wait_for(3s);
            continue;
        }
        EXPECT_EQ(job->LastError(), "observer failed") << workers << " workers";
        EXPECT_EQ(host.calls.back(), "EnableCopy(true)") << workers << " workers";
        EXPECT_EQ(LeftoverTemps(fs->Path()), std::vector<std::string>{}) << workers << " workers";
    }
}

// ---- No thread to be had --------------------------------------------------------------

// Runs body in a child process of a user of its own whose process limit is
// used up by the child itself, so no thread can be started; the child's exit
// status is body's result. -1: this machine cannot set that up.
int WithoutThreads(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        constexpr uid_t kUser = 54321;  // one that runs nothing else
        const struct rlimit one {
            1, 1
        };
        if (::setgid(kUser) != 0 || ::setuid(kUser) != 0 || ::setrlimit(RLIMIT_NPROC, &one) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

#define WITHOUT_THREADS_OR_SKIP(rc, ...)                                                                               \
    const int rc = WithoutThreads(__VA_ARGS__);                                                                        \
    if (rc == -1 || rc == 100)                                                                                         \
    GTEST_SKIP() << "a user of its own with a process limit needs root and setrlimit"

TEST(NoThreads, StartQuietThreadGivesTheCallerItsSignalMaskBack)
{
    WITHOUT_THREADS_OR_SKIP(rc, [] {
        sigset_t before, after;
        sigemptyset(&before);
        sigaddset(&before, SIGUSR1);
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        try {
            StartQuietThread([] {}).join();
            return 10;  // a thread was started after all
        } catch (const std::system_error&) {}
        ::pthread_sigmask(SIG_SETMASK, nullptr, &after);
        for (int signal = 1; signal < NSIG; ++signal) {
            if (sigismember(&before, signal) != sigismember(&after, signal))
                return 11;
        }
        return 0;
    });
    EXPECT_NE(rc, 10) << "the limit did not stop a thread";
    EXPECT_EQ(rc, 0) << "the signal mask was not given back";
}

TEST(NoThreads, ARunWithCopyWorkersCopiesOnItsOwnThread)
{
    TempDir src, dest;
    ::chmod(src.Path().c_str(), 0755);
    ::chmod(dest.Path().c_str(), 0777);
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(src / ("t" + std::to_string(i) + ".mp3"));
        WriteFile(paths.back(), PatternBytes(5000, static_cast<std::uint32_t>(i + 1)));
        ::chmod(paths.back().c_str(), 0644);
    }
    WITHOUT_THREADS_OR_SKIP(rc, [&] {
        RecordingHost host(SelectedEntries(paths));
        TCopyJob job;
        job.SetCopyWorkers(4);
        job.Run(TJobSettings{dest.Path(), 2, false, 5}, host, host);
        return job.LastRun().Copied == 3 && job.LastError().empty() ? 0 : 12;
    });
    EXPECT_EQ(rc, 0) << (rc == 128 + SIGABRT ? "the program was ended (std::terminate)" : "the run did not copy all");
    EXPECT_EQ(ListTree(dest.Path()).size(), 4u) << testing::PrintToString(ListTree(dest.Path()));
}

}  // namespace
