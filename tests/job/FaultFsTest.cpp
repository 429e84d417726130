// The copy job against the faults of FUSE file systems: a source that stops
// answering, a destination whose flushes fail or never reach its medium, and
// statfs figures that lie. faultfs.py is the tests' own file system; fusefat
// on a loop device is a real medium.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CopyJob.h"
#include "DriverProcess.h"
#include "FaultFs.h"
#include "system/Leftovers.h"
#include "system/Volume.h"
#include "system/Paths.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;

#define FAULTFS_OR_SKIP(var)                                                                                           \
    std::string why##var;                                                                                              \
    const auto var = FaultFs::Mount(why##var);                                                                         \
    if (!var)                                                                                                          \
    GTEST_SKIP() << why##var

// Polls until reached() holds or the deadline passes.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& reached)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<TSourceEntry> Sources(const std::string& folder, int count, std::size_t bytes)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder + "/t" + std::to_string(i) + ".mp3");
        WriteFile(paths.back(), PatternBytes(bytes, static_cast<std::uint32_t>(i + 1)));
    }
    return SelectedEntries(paths);
}

// ---- A stop while a source no longer answers --------------------------------------

// A copy reads a source whose reads are held, as on a hung network share; a
// stop must end the run within 2 s all the same. The worker left behind ends
// once the source answers, after the job has gone.
TEST(FaultFsStop, EndsTheRunWithin2sWhileASourceHangs)
{
    FAULTFS_OR_SKIP(fs);
    TempDir dest;
    RecordingHost host(Sources(fs->Path(), 3, 300 << 10));
    fs->Set("hold-read", true);
    auto job = std::make_unique<TCopyJob>();
    job->SetCopyWorkers(2);
    const TJobSettings settings{dest.Path(), 2, false, 5};
    auto run = std::async(std::launch::async, [&] { job->Run(settings, host, host); });
    ASSERT_TRUE(Within(10s, [&] { return fs->Holding("read-held"); })) << "no read was held";

    const auto stopped = std::chrono::steady_clock::now();
    job->RequestStop();
    const bool ended = run.wait_for(2s) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - stopped;
    fs->Set("hold-read", false);  // lets a run that did not end go on
    run.wait();
    EXPECT_TRUE(ended) << "the run went on " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                       << " ms after the stop";
    EXPECT_TRUE(job->LastRun().Stopped);
    EXPECT_EQ(host.calls.back(), "EnableCopy(true)");
    job.reset();
    // The worker left behind stops at its next chunk and removes its copy;
    // the stopped run took away the disk folder it made and left empty.
    EXPECT_TRUE(Within(5s, [&] { return ListTree(dest.Path()).empty(); }))
        << testing::PrintToString(ListTree(dest.Path()));
}

// vantrel-drive as the user runs it: SIGTERM while a copy waits for a held
// read ends it within 2 s, as the signal asks, with the copy workers and
// with the copy on the driver's own thread.
TEST(FaultFsStop, TheDriverEndsWithin2sOfASignalWhileASourceHangs)
{
    FAULTFS_OR_SKIP(fs);
    const auto sources = Sources(fs->Path(), 3, 300 << 10);
    for (const char* workers : {"4", "1"}) {
        TempDir dest;
        fs->Set("hold-read", true);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(VANTREL_DRIVE, "vantrel-drive", "--dest", dest.Path().c_str(), "--medium", "2", "--workers",
                    workers, sources[0].Path.c_str(), sources[1].Path.c_str(), sources[2].Path.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_TRUE(Within(10s, [&] { return fs->Holding("read-held"); })) << workers << " workers: no read held";
        ::kill(child, SIGTERM);
        int status = 0;
        const bool ended = Within(2s, [&] { return ::waitpid(child, &status, WNOHANG) == child; });
        fs->Set("hold-read", false);
        if (!ended)
            ::waitpid(child, &status, 0);
        // The held read of the ended process lets go, or the next case would
        // see it held.
        EXPECT_TRUE(Within(5s, [&] { return !fs->Holding("read-held"); }));
        EXPECT_TRUE(ended) << workers << " workers: still running 2 s after SIGTERM";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << workers << " workers";
        // Whatever a copy left under a temporary name goes with the next run
        // into the folder; an unnamed one went with the process.
        if (std::filesystem::exists(dest / "Disk001"))
            RemoveLeftoverTemps(dest / "Disk001");
        // The disk folder stays only where a copy under a temporary name
        // kept it from being taken away as empty.
        const std::vector<std::string> left = ListTree(dest.Path());
        EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"Disk001/"})
            << workers << " workers: " << testing::PrintToString(left);
    }
}

// SIGINT to the driver while every copy waits for a held source, onto a
// medium whose copies are written one at a time (exFAT: the writer lock and
// the staging folder) and onto one without: the run ends "Abgebrochen", with
// nothing left on the medium, well before the driver's stop watch would
// end the process.
TEST(FaultFsStop, ASignalEndsTheRunAbgebrochenWithNothingLeftWhileASourceHangs)
{
    FAULTFS_OR_SKIP(fs);
    const auto sources = Sources(fs->Path(), 6, 300 << 10);
    for (const auto kind : {TestMedium::Tmpfs, TestMedium::Exfat}) {
        std::string why;
        const auto medium = TestMedium::Mount(kind, 64, why);
        if (!medium)
            GTEST_SKIP() << why;
        TempDir out;
        fs->Set("hold-read", true);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int log = ::open((out / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(log, 1);
            ::dup2(log, 2);
            std::vector<const char*> args{"vantrel-drive", "--dest", medium->Path().c_str(), "--medium", "2",
                                          "--workers",     "4"};
            for (const auto& source : sources)
                args.push_back(source.Path.c_str());
            args.push_back(nullptr);
            ::execv(VANTREL_DRIVE, const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        const char* name = TestMedium::Name(kind);
        ASSERT_TRUE(Within(10s, [&] { return fs->Holding("read-held"); })) << name << ": no read held";
        ::kill(child, SIGINT);
        int status = 0;
        const bool ended = Within(5s, [&] { return ::waitpid(child, &status, WNOHANG) == child; });
        fs->Set("hold-read", false);
        if (!ended)
            ::waitpid(child, &status, 0);
        EXPECT_TRUE(Within(5s, [&] { return !fs->Holding("read-held"); }));
        EXPECT_TRUE(ended) << name;
        const std::string log = ReadFile(out / "log");
        EXPECT_NE(log.find("Status: Abgebrochen"), std::string::npos) << name << ":\n" << log;
        EXPECT_EQ(log.find("did not end"), std::string::npos) << name << ":\n" << log;
        EXPECT_EQ(ListTree(medium->Path()), std::vector<std::string>{}) << name;
    }
}

// SIGINT to the driver in the middle of a copy onto a medium whose removals
// are slow: the clean-up (the copy's temporary, the album and the disk
// folder, 0.8 s each) outlasts the driver's stop watch, but it makes steps,
// so the watch lets it end: "Abgebrochen", with nothing left on the medium.
// The medium removes a file at once, also one still open: each step of the
// clean-up is then one slow removal.
TEST(FaultFsStop, ASlowCleanUpAfterASignalIsNotCutShort)
{
    std::string why;
    const auto fs = FaultFs::Mount(why, FaultFs::OpenRemoval::AtOnce);
    if (!fs)
        GTEST_SKIP() << why;
    TempDir src;
    const std::string source = src / "a.mp3";
    WriteFile(source, PatternBytes(2 << 20, 3));
    TDriverProcess drive(
        VANTREL_DRIVE,
        {"--dest", fs->Path(), "--medium", "2", "--albums", "5", "--workers", "1", "--pause-at", "262144", source});
    ASSERT_TRUE(drive.Started());
    drive.ReadUntil("Paused\n");
    // The copy under a temporary name in Album001 of Disk001: three removals.
    const std::vector<std::string> made = ListTree(fs->Path());
    EXPECT_EQ(made.size(), 3u) << testing::PrintToString(made) << "\n" << drive.Output();
    fs->Set("slow-remove", true);
    drive.Signal(SIGINT);
    const int status = drive.Finish();
    fs->Set("slow-remove", false);

    const std::string& lines = drive.Output();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << lines;
    EXPECT_NE(lines.find("Status: Abgebrochen\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("did not end"), std::string::npos) << lines;
    EXPECT_EQ(ListTree(fs->Path()), std::vector<std::string>{});
}

// ---- Flushing a FUSE destination ------------------------------------------------------

TEST(TFlushMethod, FuseDriversOfTheirOwnAreFlushedCopyByCopy)
{
    const std::pair<const char*, TFlushMethod> cases[] = {
        {"ext4", TFlushMethod::FileSystem},       {"vfat", TFlushMethod::FileSystem},
        {"tmpfs", TFlushMethod::FileSystem},      {"fuseblk", TFlushMethod::FileSystem},
        {"fuse.fusefat", TFlushMethod::EachCopy}, {"fuse.sshfs", TFlushMethod::EachCopy},
        {"fuse", TFlushMethod::EachCopy},         {"fusectl", TFlushMethod::FileSystem},
        {"", TFlushMethod::FileSystem},
    };
    for (const auto& [type, method] : cases)
        EXPECT_EQ(FlushMethodOfMountType(type), method) << type;
}

// The per-file flush is the one a FUSE driver sees: its failure is the
// copy's, and no copy it failed keeps its name.
TEST(FaultFsFlush, AFailedFlushOfACopyFailsIt)
{
    FAULTFS_OR_SKIP(fs);
    TempDir src;
    const auto sources = Sources(src.Path(), 3, 5000);
    EXPECT_EQ(FlushMethodOf(fs->Path()), TFlushMethod::EachCopy);
    {
        RecordingHost host(sources);
        TCopyJob job;
        job.Run(TJobSettings{fs->Path(), 2, false, 5}, host, host);
        EXPECT_EQ(job.LastRun().Copied, 3);
        EXPECT_EQ(host.Warnings(), std::vector<std::string>{});
        EXPECT_GE(fs->Fsyncs(), 3) << "the copies were not flushed one by one";
    }
    for (const char* fault : {"fail-fsync", "fail-close"}) {
        std::filesystem::remove_all(*fs / "Disk001");
        fs->Set(fault, true);
        RecordingHost host(sources);
        TCopyJob job;
        job.Run(TJobSettings{fs->Path(), 2, false, 5}, host, host);
        fs->Set(fault, false);
        EXPECT_EQ(job.LastRun().Failed, 3) << fault;
        ASSERT_EQ(host.Warnings().size(), 1u) << fault;
        EXPECT_NE(host.Warnings()[0].find(": " + Reason(EIO)), std::string::npos)
            << fault << ": " << host.Warnings()[0];
        EXPECT_EQ(host.calls.back(), "EnableCopy(true)");
        EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "ShowStatus(Fertig mit Fehlern)"), host.calls.end())
            << fault;
        EXPECT_EQ(ListTree(fs->Path()), std::vector<std::string>{"Disk001/"}) << fault;
    }
}

// fusefat writes to its device through the system's cache, which neither
// syncfs nor an fsync of its mount reaches: "Fertig" must mean the copies
// are on the device.
TEST(FuseFlush, FusefatCopiesAreOnTheDeviceAtFertig)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a loop device needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no usable /dev/fuse";
    if (std::system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null && command -v losetup >/dev/null")
        != 0)
        GTEST_SKIP() << "fusefat, dosfstools or losetup is missing";
    TempDir dir;
    const std::string image = dir / "image", mountPoint = dir / "mnt";
    ::mkdir(mountPoint.c_str(), 0755);
    FILE* pipe = ::popen(("truncate -s 40M '" + image + "' && mkfs.fat -F 32 '" + image
                          + "' >/dev/null && losetup -f --show '" + image + "'")
                             .c_str(),
                         "r");
    char device[64] = {};
    const bool haveDevice = pipe && std::fgets(device, sizeof device, pipe);
    if (pipe)
        ::pclose(pipe);
    if (!haveDevice)
        GTEST_SKIP() << "no loop device for the FAT32 image";
    std::string loop(device);
    loop.erase(loop.find_last_not_of('\n') + 1);
    struct Cleanup {
        std::string mountPoint, loop;
        ~Cleanup()
        {
            std::system(("umount '" + mountPoint + "' 2>/dev/null || umount -l '" + mountPoint + "'").c_str());
            std::system(("losetup -d " + loop).c_str());
        }
    } cleanup{mountPoint, loop};
    ASSERT_EQ(std::system(("fusefat " + loop + " '" + mountPoint + "' -o rw+ >/dev/null 2>&1").c_str()), 0);

    const auto written = [&] {
        std::ifstream stat("/sys/block/" + loop.substr(loop.rfind('/') + 1) + "/stat");
        std::int64_t field = 0;
        for (int i = 0; i < 7 && (stat >> field); ++i) {}
        return field * 512;
    };
    TempDir src;
    constexpr int kCopies = 5;
    constexpr std::int64_t kBytes = 2 << 20;
    RecordingHost host(Sources(src.Path(), kCopies, kBytes));
    const std::int64_t before = written();
    TCopyJob job;
    job.Run(TJobSettings{mountPoint, 2, false, 5}, host, host);
    const std::int64_t atFertig = written() - before;
    ASSERT_EQ(host.calls.back(), "EnableCopy(true)");
    ASSERT_EQ(job.LastRun().Copied, kCopies) << testing::PrintToString(host.Warnings());
    EXPECT_GE(atFertig, kCopies * kBytes)
        << "at \"Fertig\" the device had " << atFertig << " bytes of " << kCopies * kBytes;
}

// ---- What a destination's statfs says -------------------------------------------------

TEST(FaultFsSpace, AHugeFreeSpaceIsClampedAndNoSizeIsRefusedWithAReason)
{
    FAULTFS_OR_SKIP(fs);
    fs->Set("huge-size", true);
    const TFreeSpace huge = FreeSpaceOf(fs->Path());
    EXPECT_EQ(huge.FreeBytes, INT64_MAX) << "2^63 - 1 blocks";
    fs->Set("huge-size", false);

    fs->Set("no-size", true);
    EXPECT_EQ(FreeSpaceOf(fs->Path()).FreeBytes, -1);
    TempDir src;
    RecordingHost host(Sources(src.Path(), 2, 1000));
    TCopyJob job;
    job.Run(TJobSettings{fs->Path(), kFreeSpaceMedium, false, 5}, host, host);
    EXPECT_EQ(host.Warnings(),
              std::vector<std::string>{"Freier Platz am Ziel nicht bekannt: " + fs->Path()
                                       + ": das Dateisystem meldet keine Größe"});
    EXPECT_EQ(host.LastStatus(), "Freier Platz nicht bekannt") << "the status says why, not \"Kein Zielordner\"";
    EXPECT_TRUE(job.LastRun().Refused);
    EXPECT_TRUE(host.entries[0].Selected && host.entries[1].Selected) << "nothing deselected";
    EXPECT_EQ(ListTree(fs->Path()), std::vector<std::string>{});
}

// fusefat answers a full medium with EPERM; where the free space tells the
// real cause, the user is told that.
TEST(FaultFsSpace, AFullMediumIsNamedAsSuchWhateverTheDriverAnswers)
{
    FAULTFS_OR_SKIP(fs);
    TempDir src;
    RecordingHost host(Sources(src.Path(), 1, 100 << 10));
    fs->Set("eperm-write", true);
    TCopyJob job;
    job.Run(TJobSettings{fs->Path(), 2, false, 5}, host, host);
    EXPECT_EQ(host.Warnings(),
              std::vector<std::string>{"Das Medium ist voll: " + fs->Path() + "/Disk001/001_t0.mp3: " + Reason(ENOSPC)
                                       + "\n1 File(s) nicht kopiert."});
    // Where the medium has room, EPERM is what the user is told.
    fs->Set("eperm-write", false);
    fs->Set("eperm-with-room", true);
    RecordingHost roomy(Sources(src.Path(), 1, 100 << 10));
    TCopyJob again;
    again.Run(TJobSettings{fs->Path(), 2, false, 5}, roomy, roomy);
    EXPECT_EQ(roomy.Warnings(),
              std::vector<std::string>{"1 File(s) konnten nicht kopiert werden.\n" + fs->Path()
                                       + "/Disk001/001_t0.mp3: " + Reason(EPERM)});
}

// Ersetzen that cannot remove one of the earlier copies: the warning names
// it, and nothing is copied, so the medium never holds half of two sets.
TEST(FaultFsRefill, AFailedRemovalNamesTheFileAndCopiesNothing)
{
    FAULTFS_OR_SKIP(fs);
    TempDir src;
    for (const char* name : {"Disk001/001_a.mp3", "Disk001/002_b.mp3", "Disk001/003_c.mp3"}) {
        std::filesystem::create_directories(std::filesystem::path(*fs / name).parent_path());
        WriteFile(*fs / name, "earlier");
    }
    fs->SetFor("eperm-unlink", "002_b.mp3");
    WriteFile(src / "new.mp3", "fresh");
    RecordingHost host(SelectedEntries({src / "new.mp3"}));
    host.refill = TRefillAnswer::Replace;
    TCopyJob job;
    job.Run(TJobSettings{fs->Path(), 2, false, 5}, host, host);

    EXPECT_EQ(host.Warnings(),
              std::vector<std::string>{"Kopien früherer Läufe nicht gelöscht, nichts kopiert:\n" + fs->Path()
                                       + "/Disk001/002_b.mp3: Operation not permitted"});
    EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Nicht ersetzt)");
    EXPECT_TRUE(job.LastRun().ReplaceFailed);
    EXPECT_EQ(job.LastRun().Copied, 0);
    // Removed in the order read, up to the one refused; nothing new came.
    const auto left = ListTree(fs->Path());
    EXPECT_NE(std::find(left.begin(), left.end(), "Disk001/002_b.mp3"), left.end());
    for (const std::string& path : left)
        EXPECT_EQ(path.find("new.mp3"), std::string::npos) << path;
    fs->Set("eperm-unlink", false);
}

}  // namespace
