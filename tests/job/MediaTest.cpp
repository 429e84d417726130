// The copy job on real file systems of the media Vantrel writes to: a FAT32
// and an exFAT image through their FUSE drivers, and small tmpfs mounts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CopyJob.h"
#include "DriverProcess.h"
#include "system/FileCopy.h"
#include "system/FsResult.h"
#include "system/Paths.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kMb32 = 2;
constexpr std::int32_t kMb64 = 3;
constexpr time_t kJan2020 = 1577836800;  // even seconds: FAT keeps times in steps of 2 s

#define MOUNT_OR_SKIP(var, kind, megabytes)                                                                            \
    std::string why##var;                                                                                              \
    const auto var = TestMedium::Mount(kind, megabytes, why##var);                                                     \
    if (!var)                                                                                                          \
    GTEST_SKIP() << why##var

std::string MakeFile(const std::string& path, std::size_t size, std::uint32_t seed, mode_t mode = 0644)
{
    WriteFile(path, PatternBytes(size, seed));
    ::chmod(path.c_str(), mode);
    const struct timespec times[2] = {{kJan2020, 0}, {kJan2020, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
}

// The files of folder, each under its name without the "NNN_" of its copy.
std::map<std::string, std::string> CopiesByName(const std::string& folder)
{
    std::map<std::string, std::string> copies;
    for (const auto& name : ListTree(folder))
        copies[name.substr(name.find('_') + 1)] = folder + "/" + name;
    return copies;
}

// ---- Every medium takes every copy ----------------------------------------------

struct MediumCase {
    TestMedium::Kind kind;
    bool windowsNames;
    bool keepsModes;
};
const MediumCase kMedia[] = {
    {TestMedium::Tmpfs, false, true},
    {TestMedium::Exfat, true, false},  // exfat-fuse refuses set-id bits: EPERM
    {TestMedium::Fat32, true, false},  // fusefat refuses every mode change: ENOSYS
};

void PrintTo(const MediumCase& c, std::ostream* os)
{
    *os << TestMedium::Name(c.kind);
}

class MediaTest : public ::testing::TestWithParam<MediumCase> {};

TEST_P(MediaTest, EveryCopyArrivesWithItsTimeAndAMediumSafeName)
{
    const MediumCase& c = GetParam();
    MOUNT_OR_SKIP(medium, c.kind, 32);
    TempDir src;
    const std::string longName = std::string(248, 'l') + ".mp3";  // 252 bytes
    struct Source {
        std::string name;
        mode_t mode;
        std::string onWindows;
    };
    const std::vector<Source> sources = {
        {"plain.mp3", 0644, "plain.mp3"},
        {"setid.bin", 04755, "setid.bin"},
        {"What? Now: \"Live\" <1> | *.mp3", 0644, "What_ Now_ _Live_ _1_ _ _.mp3"},
        {"Song. ", 0600, "Song__"},
        {longName, 0644, ""},
    };
    RecordingHost host;
    std::map<std::string, std::string> expected;  // copy name without its number -> source
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto& s = sources[i];
        host.entries.push_back(TSourceEntry{MakeFile(src / s.name, 3000 + i, 40 + i, s.mode), true});
        std::string name = c.windowsNames && !s.onWindows.empty() ? s.onWindows : s.name;
        if (s.name == longName)  // "NNN_" and 251 bytes: the middle of the name gave way
            name = std::string(247, 'l') + ".mp3";
        expected[name] = src / s.name;
    }
    TJobSettings settings{medium->Path(), kMb32, false, 5};
    TCopyJob job;
    job.SetSeed(1);
    job.Run(settings, host, host);

    EXPECT_EQ(host.Warnings(), std::vector<std::string>{});
    EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)");
    EXPECT_EQ(job.LastRun().Copied, static_cast<int>(sources.size()));
    const auto copies = CopiesByName(*medium / "Disk001");
    ASSERT_EQ(copies.size(), expected.size());
    for (const auto& [name, source] : expected) {
        const auto copy = copies.find(name);
        ASSERT_NE(copy, copies.end()) << name;
        EXPECT_TRUE(SameContent(source, copy->second)) << name;
        struct stat st {};
        ASSERT_EQ(::stat(copy->second.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, kJan2020) << name;
        struct stat original {};
        ::stat(source.c_str(), &original);
        if (c.keepsModes)
            EXPECT_EQ(st.st_mode & 07777, original.st_mode & 07777) << name;
        else
            EXPECT_EQ(st.st_mode & 07000, 0u) << name << ": set-id bits on a medium that refuses them";
    }
    EXPECT_EQ(LeftoverTemps(medium->Path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Media, MediaTest, ::testing::ValuesIn(kMedia),
                         [](const auto& info) { return std::string(TestMedium::Name(info.param.kind)); });

// ---- What the copies learn about a medium ------------------------------------------

// exFAT through FUSE has no unnamed files and no rename that refuses to
// replace, and shares no blocks with the source's file system. The first
// copy finds that out; the later ones go straight to what works, and still
// never replace a file they may not.
TEST(MediaMemo, LaterCopiesSkipWhatTheMediumLacksAndStaySafe)
{
    MOUNT_OR_SKIP(medium, TestMedium::Exfat, 16);
    TempDir src;
    struct stat source {};
    const std::string a = MakeFile(src / "a.mp3", 5000, 1);
    ASSERT_EQ(::stat(a.c_str(), &source), 0);
    TCopyMemo memo;
    TCopyRequest request;
    request.memo = &memo;
    const std::string keep = MakeFile(*medium / "keep.mp3", 100, 9);
    ASSERT_TRUE(CopyFileReplacing(a, *medium / "first.mp3", request).ok);
    EXPECT_TRUE(memo.NoUnnamedFiles);
    EXPECT_TRUE(memo.NoRenameNoReplace);
    EXPECT_TRUE(memo.NoKernelCopyFrom(source.st_dev));
    EXPECT_EQ(memo.KeepsPermissionBits, 0) << "exFAT keeps no permission bits";

    // mayReplace answers for the file in the way; a free name never asks.
    // In a folder the run made there is nothing in the way, so nothing is
    // looked for (which here shows as a file replaced that mayReplace kept).
    struct Case {
        const char* name;
        std::string target;
        bool mayReplace;
        bool folderNew;
        bool ok;
        bool refused;
    };
    WriteFile(*medium / "earlier.mp3", "an earlier copy");
    WriteFile(*medium / "unseen.mp3", "never looked at");
    const Case cases[] = {
        {"a free name", *medium / "second.mp3", false, false, true, false},
        {"an earlier copy is replaced", *medium / "earlier.mp3", true, false, true, false},
        {"a file it may not replace is kept", keep, false, false, false, true},
        {"in a folder the run made, no look", *medium / "unseen.mp3", false, true, true, false},
    };
    for (const auto& c : cases) {
        request.mayReplace = [&](const TFileId&) { return c.mayReplace; };
        request.targetFolderNew = c.folderNew;
        const TFsResult result = CopyFileReplacing(a, c.target, request);
        EXPECT_EQ(result.ok, c.ok) << c.name;
        EXPECT_EQ((result.kind == TFsError::Refused), c.refused) << c.name;
        if (c.ok) {
            EXPECT_TRUE(SameContent(a, c.target)) << c.name;
        }
    }
    EXPECT_EQ(ReadFile(keep), PatternBytes(100, 9));
    EXPECT_EQ(LeftoverTemps(medium->Path()), std::vector<std::string>{});
}

// ---- A medium that fills up or takes nothing ---------------------------------------

struct FullCase {
    TestMedium::Kind kind;
    int megabytes;
    std::size_t fileSize;
};
const FullCase kFull[] = {
    {TestMedium::Tmpfs, 1, 400 << 10},
    {TestMedium::Exfat, 16, 6 << 20},
};

TEST(MediaFull, TheCopyThatDoesNotFitFailsAndLeavesNoPart)
{
    for (const auto& c : kFull) {
        std::string why;
        const auto medium = TestMedium::Mount(c.kind, c.megabytes, why);
        if (!medium) {
            std::printf("skipped %s: %s\n", TestMedium::Name(c.kind), why.c_str());
            continue;
        }
        TempDir src;
        RecordingHost host;
        for (int i = 0; i < 3; ++i)
            host.entries.push_back(
                TSourceEntry{MakeFile(src / ("f" + std::to_string(i) + ".bin"), c.fileSize, 70 + i), true});
        TJobSettings settings{medium->Path(), kMb64, false, 5};
        TCopyJob job;
        job.SetSeed(2);
        job.Run(settings, host, host);

        const auto warnings = host.Warnings();
        ASSERT_EQ(warnings.size(), 1u) << TestMedium::Name(c.kind);
        EXPECT_TRUE(warnings[0].starts_with("Das Medium ist voll: " + medium->Path() + "/Disk001/00")) << warnings[0];
        EXPECT_TRUE(warnings[0].ends_with(": " + Reason(ENOSPC) + "\n1 File(s) nicht kopiert.")) << warnings[0];
        EXPECT_EQ(host.LastStatus(), "Fertig mit Fehlern");
        // Whatever is on the medium is a whole copy.
        const auto copies = CopiesByName(*medium / "Disk001");
        EXPECT_EQ(copies.size(), 2u) << TestMedium::Name(c.kind);
        for (const auto& [name, copy] : copies)
            EXPECT_TRUE(SameContent(src / name, copy)) << name;
        EXPECT_EQ(LeftoverTemps(medium->Path()), std::vector<std::string>{});
    }
}

// A medium that fills up: after the first copy it refuses for lack of
// space nothing more is tried, not even the small files that would still
// fit; what is left is counted once, and the disks counted are the disk
// folders on the medium.
TEST(MediaFull, NothingIsTriedAfterTheFirstRefusalForSpace)
{
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        MOUNT_OR_SKIP(medium, TestMedium::Tmpfs, 8);
        TempDir src;
        RecordingHost host;
        // 80 MiB in all, half of it small files, onto "64 MB" on 8 MiB.
        for (int i = 0; i < 40; ++i) {
            const std::size_t size = i % 2 == 0 ? (4 << 20) - (4 << 10) : 8 << 10;
            host.entries.push_back(
                TSourceEntry{MakeFile(src / ("f" + std::to_string(i) + ".bin"), size, 90 + i), true});
        }
        TJobSettings settings{medium->Path(), kMb64, false, 5};
        settings.Verify = false;
        TCopyJob job;
        job.SetSeed(3);
        job.SetCopyWorkers(workers);
        job.Run(settings, host, host);

        const TRunSummary& run = job.LastRun();
        EXPECT_TRUE(run.MediumFull);
        const auto copies = CopiesByName(*medium / "Disk001");
        EXPECT_EQ(run.Copied, static_cast<std::int32_t>(copies.size()));
        EXPECT_EQ(ListTree(medium->Path()).size(), copies.size() + 1) << "only Disk001 and its copies";
        EXPECT_EQ(run.Disks, 1);
        // One after the other, the copies are numbered from 001 without a
        // gap: nothing was tried after the refused one, which took the next
        // number. Copies under way beside it may still have ended well.
        std::set<int> numbers;
        for (const auto& [name, copy] : copies)
            numbers.insert(std::stoi(FileNameOf(copy).substr(0, 3)));
        ASSERT_FALSE(numbers.empty());
        if (workers == 1) {
            EXPECT_EQ(*numbers.rbegin(), static_cast<int>(numbers.size()));
        }
        const std::int32_t notCopied = 40 - run.Copied;
        EXPECT_EQ(run.Failed, 0) << "a copy refused for space is counted once, as not copied";
        EXPECT_EQ(run.Unplaced, notCopied);
        // They stay selected, for the next medium.
        EXPECT_TRUE(std::all_of(host.entries.begin(), host.entries.end(),
                                [](const TSourceEntry& entry) { return entry.Selected; }));
        const auto warnings = host.Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(
            warnings[0].ends_with(": " + Reason(ENOSPC) + "\n" + std::to_string(notCopied) + " File(s) nicht kopiert."))
            << warnings[0];
        const auto result = std::find_if(host.calls.begin(), host.calls.end(),
                                         [](const std::string& call) { return call.starts_with("ShowResult("); });
        ASSERT_NE(result, host.calls.end());
        EXPECT_TRUE(result->starts_with("ShowResult(" + std::to_string(run.Copied) + " Files, 1 Disk, ")) << *result;
        EXPECT_TRUE(result->ends_with(" kopiert, " + std::to_string(notCopied) + " nicht)")) << *result;
        EXPECT_EQ(host.LastStatus(), "Fertig mit Fehlern");
        for (const auto& [name, copy] : copies)
            EXPECT_TRUE(SameContent(src / name, copy)) << name;
    }
}

// A medium that takes nothing ends the run before anything is tried, with
// one warning that names the reason.
TEST(MediaReadOnly, OneWarningAndNoCopyTried)
{
    for (const TestMedium::Kind kind : {TestMedium::ReadOnlyTmpfs, TestMedium::ReadOnlyExfat}) {
        SCOPED_TRACE(TestMedium::Name(kind));
        MOUNT_OR_SKIP(medium, kind, 4);
        TempDir src;
        RecordingHost host(SelectedEntries({MakeFile(src / "a.mp3", 100, 1), MakeFile(src / "b.mp3", 100, 2)}));
        TJobSettings settings{medium->Path(), kMb32, true, 5};
        TCopyJob job;
        job.Run(settings, host, host);

        EXPECT_EQ(host.Warnings(),
                  std::vector<std::string>{"Auf das Ziel kann nicht geschrieben werden: " + medium->Path() + ": "
                                           + Reason(EROFS)});
        EXPECT_EQ(host.LastStatus(), "Ziel schreibgeschützt");
        EXPECT_TRUE(host.pathRequests.empty()) << "the selection was read";
        EXPECT_TRUE(job.LastRun().Refused);
        EXPECT_EQ(job.LastRun().Failed, 0);
        EXPECT_EQ(ListTree(medium->Path()), std::vector<std::string>{});
    }
}

// ---- A source that differs from its target only in case --------------------------

// The destination lies in the source folders: a copy of an earlier run,
// Disk001/001_X.mp3, is selected again beside a file x.mp3. When x.mp3 is
// drawn first its target Disk001/001_x.mp3 is, on exFAT, that waiting
// source. exfat-fuse's inode numbers are not stable, so only the name tells.
TEST(MediaCase, NeverReplacesASourceThatDiffersOnlyInCase)
{
    MOUNT_OR_SKIP(medium, TestMedium::Exfat, 16);
    std::set<std::string> outcomes;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        std::filesystem::remove_all(*medium / "Disk001");
        std::filesystem::remove_all(*medium / "src");
        ASSERT_EQ(::mkdir((*medium / "Disk001").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((*medium / "src").c_str(), 0755), 0);
        const std::string waiting = MakeFile(*medium / "Disk001/001_X.mp3", 3000, 5);
        const std::string waitingContent = ReadFile(waiting);
        const std::string other = MakeFile(*medium / "src/x.mp3", 2000, 6);
        RecordingHost host(SelectedEntries({other, waiting}));
        TJobSettings settings{medium->Path(), kMb32, false, 5};
        TCopyJob job;
        job.SetSeed(seed);
        job.Run(settings, host, host);

        EXPECT_EQ(ReadFile(waiting), waitingContent) << "seed " << seed << ": a source was replaced";
        if (job.LastRun().Failed == 0) {
            outcomes.insert("waiting first");
            EXPECT_EQ(ReadFile(*medium / "Disk001/002_x.mp3"), ReadFile(other));
        } else {
            outcomes.insert("x first");
            EXPECT_EQ(host.Warnings(),
                      std::vector<std::string>{"1 File(s) konnten nicht kopiert werden.\n" + medium->Path()
                                               + "/Disk001/001_x.mp3: Ziel ist eine der Quelldateien"});
        }
        EXPECT_EQ(LeftoverTemps(medium->Path()), std::vector<std::string>{});
    }
    EXPECT_EQ(outcomes.size(), 2u) << "the seeds did not reach both draw orders";
}

// ---- A signal in the middle of a copy --------------------------------------------

// vantrel-drive pauses in the middle of its first copy, which on exFAT is
// written under a temporary name in the run's staging folder, as is the
// other copy if it is under way too; the signal then ends both, and the
// staging folder goes with them.
TEST(MediaSignal, EndsTheDriverWithNothingPartialOrTemporaryLeft)
{
    MOUNT_OR_SKIP(medium, TestMedium::Exfat, 32);
    TempDir src;
    const std::string a = MakeFile(src / "a.bin", 6 << 20, 11);
    const std::string b = MakeFile(src / "b.bin", 5 << 20, 12);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::filesystem::remove_all(*medium / "Disk001");
        TDriverProcess drive(VANTREL_DRIVE, {"--dest", medium->Path(), "--medium", "2", "--pause-at", "1048576", a, b});
        ASSERT_TRUE(drive.Started());
        drive.ReadUntil("Paused\n");
        // Both copies may be under way; each is under a temporary name, and
        // no target name exists yet.
        const auto tree = ListTree(medium->Path());
        const auto temps = std::count_if(tree.begin(), tree.end(), [](const std::string& name) {
            return name.starts_with(".vantrel-") && name.find("/.vantrel-") != std::string::npos;
        });
        EXPECT_GE(temps, 1) << "the copy in progress is not under a temporary name:\n" << drive.Output();
        EXPECT_EQ(tree.size(), 2u + temps) << testing::PrintToString(tree);  // Disk001 and the staging folder
        drive.Signal(signal);
        const int status = drive.Finish();
        const std::string& lines = drive.Output();

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ":\n" << lines;
        EXPECT_NE(lines.find("Status: Abgebrochen\n"), std::string::npos) << lines;
        EXPECT_EQ(LeftoverTemps(medium->Path()), std::vector<std::string>{}) << "signal " << signal;
        // Nothing was whole yet: the disk folder the run made goes with the copies.
        EXPECT_EQ(ListTree(medium->Path()), std::vector<std::string>{}) << "signal " << signal;
    }
}

// ---- A stop in the middle of a run ------------------------------------------------

// On FAT and exFAT the copies wait for their names until a flush has put a
// batch of them on the medium; a stop names those made before it.
TEST(MediaStop, KeepsTheCopiesMadeWholeUnderTheirNames)
{
    for (const auto kind : {TestMedium::Exfat, TestMedium::Fat32}) {
        std::string why;
        const auto medium = TestMedium::Mount(kind, 64, why);
        if (!medium) {
            std::printf("skipped %s: %s\n", TestMedium::Name(kind), why.c_str());
            continue;
        }
        TempDir src;
        RecordingHost host;
        for (int i = 0; i < 6; ++i)
            host.entries.push_back(
                TSourceEntry{MakeFile(src / ("track " + std::to_string(i) + ".mp3"), 3 << 19, 30 + i), true});
        TCopyJob job;
        job.SetCopyWorkers(1);
        std::set<std::string> begun;
        job.SetChunkObserver([&](const std::string& target, std::int64_t) {
            if (begun.insert(target).second && begun.size() == 4)
                job.RequestStop();
        });
        job.Run(TJobSettings{medium->Path(), kMb32, false, 5}, host, host);

        const char* name = TestMedium::Name(kind);
        EXPECT_EQ(host.LastStatus(), "Abgebrochen") << name;
        EXPECT_EQ(job.LastRun().Copied, 3) << name;
        std::map<std::string, std::string> byName;
        for (const auto& entry : host.entries)
            byName[FileNameOf(entry.Path)] = entry.Path;
        EXPECT_EQ(CheckCopies(medium->Path(), byName).size(), 3u) << name;
        EXPECT_EQ(LeftoverTemps(medium->Path()), std::vector<std::string>{}) << name;
    }
}

// ---- Filling the free space of the destination -------------------------------------

struct FillCase {
    TestMedium::Kind kind;
    int megabytes;
    int sources;
    bool albums;
    std::size_t smallest = 1024, largest = 40 * 1024;  // of the sources
    bool filesRunOut = false;                          // its inodes, before its bytes
};
const FillCase kFills[] = {
    {TestMedium::Tmpfs, 64, 4000, false},
    {TestMedium::Exfat, 16, 1200, false},  // 32 KiB clusters: most files take one or two
    {TestMedium::Exfat, 16, 1200, true},
    // 1,024 inodes, about 2 MB free when they are used up.
    {TestMedium::Ext4, 4, 1100, false, 1, 100, true},
};

TEST(MediaFreeSpace, FillsTheMediumWithoutAFailedCopy)
{
    for (const auto& c : kFills) {
        const std::string label = std::string(TestMedium::Name(c.kind)) + (c.albums ? ", albums" : "")
            + (c.filesRunOut ? ", files run out" : "");
        std::string why;
        const auto medium = TestMedium::Mount(c.kind, c.megabytes, why);
        if (!medium) {
            std::printf("skipped %s: %s\n", label.c_str(), why.c_str());
            continue;
        }
        TempDir src;
        RecordingHost host;
        std::mt19937 random(9);
        std::size_t largest = 0;
        for (int i = 0; i < c.sources; ++i) {
            const std::size_t size = c.smallest + random() % (c.largest - c.smallest + 1);
            largest = std::max(largest, size);
            host.entries.push_back(
                TSourceEntry{MakeFile(src / ("track " + std::to_string(i) + ".mp3"), size, i), true});
        }
        TJobSettings settings{medium->Path(), kFreeSpaceMedium, c.albums, 10};
        TCopyJob job;
        job.SetSeed(3);
        job.Run(settings, host, host);

        EXPECT_EQ(job.LastRun().Failed, 0) << label << ": " << testing::PrintToString(host.Warnings());
        EXPECT_EQ(job.LastRun().Disks, 1) << label;
        const int left = c.sources - job.LastRun().Copied;
        ASSERT_GT(left, 0) << label << ": the sources should not all fit";
        // Said in the result: the run ends without a box.
        const auto calls = host.calls;
        EXPECT_TRUE(calls.end()[-3].starts_with("ShowResult(")) << label;
        EXPECT_NE(calls.end()[-3].find(" kopiert, " + std::to_string(left) + " passen nicht; "), std::string::npos)
            << label << ": " << calls.end()[-3];
        EXPECT_EQ(calls.end()[-2], "ShowStatus(Fertig)") << label;
        // What did not fit stays selected, for the next medium; the count says what did not fit.
        EXPECT_EQ(job.LastRun().Unplaced, left) << label;
        EXPECT_EQ(job.LastRun().Deselected, 0) << label;
        EXPECT_TRUE(std::all_of(host.entries.begin(), host.entries.end(), [](const TSourceEntry& entry) {
            return entry.Selected;
        })) << label;
        std::set<std::string> copied;
        for (const auto& name : ListTree(*medium / "Disk001")) {
            if (name.back() != '/')
                copied.insert(FileNameOf(name).substr(FileNameOf(name).find('_') + 1));
        }
        EXPECT_EQ(static_cast<int>(copied.size()), job.LastRun().Copied) << label;
        // At most one file's worth of space stays unused, or no inode.
        struct statvfs after {};
        ASSERT_EQ(::statvfs(medium->Path().c_str(), &after), 0);
        const std::uint64_t freeAfter = after.f_bavail * after.f_frsize;
        if (c.filesRunOut) {
            EXPECT_EQ(after.f_favail, 0u) << label;
            EXPECT_GT(freeAfter, 1u << 20) << label;
        } else {
            EXPECT_LT(freeAfter, largest + after.f_frsize) << label;
        }
    }
}

// On exFAT the staging folder takes a cluster before Disk001 does: a file
// within a cluster of the free space fits nowhere and is deselected at
// gathering, instead of leaving "0 Files" and an empty Disk001.
TEST(MediaFreeSpace, AFileThatFitsOnlyWithoutTheStagingFolderIsDeselected)
{
    MOUNT_OR_SKIP(medium, TestMedium::Exfat, 16);
    struct statvfs space {};
    ASSERT_EQ(::statvfs(medium->Path().c_str(), &space), 0);
    const auto unit = static_cast<std::int64_t>(space.f_frsize);
    const auto freeBytes = static_cast<std::int64_t>(space.f_bavail) * unit;
    TempDir src;
    const std::string big = src / "big.flac";
    WriteSparse(big, freeBytes - unit, {{0, PatternBytes(100, 1)}});
    const std::string small = MakeFile(src / "small.mp3", 1000, 2);
    RecordingHost host(SelectedEntries({big, small}));
    TCopyJob job;
    job.SetSeed(1);
    job.Run(TJobSettings{medium->Path(), kFreeSpaceMedium, false, 5}, host, host);
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(),
                        "ShowInformation(1 File(s) wieder deselektiert.\nbig.flac: zu groß für das Medium)"),
              host.calls.end())
        << testing::PrintToString(host.calls);
    EXPECT_EQ(job.LastRun().Copied, 1);
    EXPECT_FALSE(host.entries[0].Selected);
    EXPECT_EQ(ListTree(medium->Path()), (std::vector<std::string>{"Disk001/", "Disk001/001_small.mp3"}));
}

// Filled by several workers at once, the medium gets what one worker gives
// it: the same copies under the same names, the same files left over.
TEST(MediaFreeSpace, SeveralWorkersFillItAsOneDoes)
{
    MOUNT_OR_SKIP(medium, TestMedium::Tmpfs, 8);
    TempDir src;
    std::vector<TSourceEntry> entries;
    std::mt19937 random(4);
    for (int i = 0; i < 700; ++i) {
        const std::size_t size = 1024 + random() % (39 * 1024 + 1);
        entries.push_back(TSourceEntry{MakeFile(src / ("track " + std::to_string(i) + ".mp3"), size, i), true});
    }
    struct Outcome {
        std::vector<std::string> calls, tree;
        std::vector<bool> selected;
        std::int32_t unplaced = 0;
    };
    const auto fill = [&](int workers) {
        std::filesystem::remove_all(*medium / "Disk001");
        RecordingHost host(entries);
        TJobSettings settings{medium->Path(), kFreeSpaceMedium, true, 10};
        TCopyJob job;
        job.SetSeed(8);
        job.SetCopyWorkers(workers);
        job.Run(settings, host, host);
        EXPECT_EQ(job.LastRun().Failed, 0) << workers << " workers";
        Outcome outcome{host.calls, {}, {}, job.LastRun().Unplaced};
        for (const auto& name : ListTree(medium->Path())) {
            struct stat st {};
            ::stat((*medium / name).c_str(), &st);
            outcome.tree.push_back(name + " " + std::to_string(st.st_size));
        }
        for (const auto& entry : host.entries)
            outcome.selected.push_back(entry.Selected);
        return outcome;
    };
    const Outcome one = fill(1);
    ASSERT_GT(one.unplaced, 0) << "the sources should not all fit";
    for (int workers : {3, 6}) {
        const Outcome several = fill(workers);
        EXPECT_EQ(several.calls, one.calls) << workers << " workers";
        EXPECT_EQ(several.tree, one.tree) << workers << " workers";
        EXPECT_EQ(several.selected, one.selected) << workers << " workers";
    }
}

TEST(MediaFat32, FilesOf4GiBAreDeselectedAtGathering)
{
    MOUNT_OR_SKIP(medium, TestMedium::Fat32, 32);
    TempDir src;
    const std::string huge = src / "huge.iso";
    WriteSparse(huge, (4LL << 30) + 1, {{0, "head"}});
    const std::string largest = src / "largest.bin";
    WriteSparse(largest, (4LL << 30) - 1, {{0, "head"}});
    RecordingHost host(SelectedEntries({huge, largest, MakeFile(src / "song.mp3", 1000, 3)}));
    TJobSettings settings{medium->Path(), 6, false, 5};  // BD: the medium would take it
    TCopyJob job;
    job.Run(settings, host, host);

    EXPECT_FALSE(host.entries[0].Selected);
    EXPECT_TRUE(host.entries[1].Selected);
    const auto calls = host.calls;
    EXPECT_NE(
        std::find(calls.begin(), calls.end(),
                  "ShowInformation(1 File(s) wieder deselektiert.\nhuge.iso: zu groß für das Dateisystem des Ziels)"),
        calls.end());
    EXPECT_EQ(job.LastRun().Deselected, 1);
    // The 4 GiB - 1 file is a candidate; the 32 MB image cannot hold it, which
    // is the medium's size, not FAT's limit.
    EXPECT_EQ(job.LastRun().Copied + job.LastRun().Failed, 2);
}

// ---- The medium takes the data while the copies are made -------------------------

std::vector<TSourceEntry> Tracks(const TempDir& src, int count, std::size_t bytes)
{
    std::vector<TSourceEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(TSourceEntry{MakeFile(src / ("track " + std::to_string(i) + ".mp3"), bytes, i), true});
    return entries;
}

// Makes the last of count copies wait (through the chunk observer) until
// reached() holds, at most ten seconds; reachedInTime tells whether it did.
// Only the earlier copies are whole by then.
void HoldLastCopyUntil(TCopyJob& job, std::size_t count, std::function<bool()> reached, bool& reachedInTime)
{
    reachedInTime = false;
    job.SetCopyWorkers(1);
    job.SetChunkObserver([targets = std::set<std::string>(), count, reached = std::move(reached),
                          &reachedInTime](const std::string& target, std::int64_t) mutable {
        if (!targets.insert(target).second || targets.size() < count)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(reachedInTime = reached()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
}

// The kernel writes cached data back only after half a minute or when much
// of memory is dirty, so without the run's own write-behind nothing of a few
// megabytes reaches the device before the final flush.
TEST(MediaExt4, EarlierCopiesReachTheDeviceBeforeTheRunEnds)
{
    MOUNT_OR_SKIP(medium, TestMedium::Ext4, 64);
    TempDir src;
    constexpr int kFiles = 12;
    constexpr std::int64_t kFileBytes = 512 << 10;
    const std::vector<TSourceEntry> entries = Tracks(src, kFiles, kFileBytes);
    ::sync();
    const std::int64_t before = medium->BytesWrittenToDevice();
    ASSERT_GE(before, 0);

    std::int64_t writtenWhileCopying = -1;
    bool reached = false;
    RecordingHost host(entries);
    TJobSettings settings{medium->Path(), kMb32, false, 5};
    TCopyJob job;
    HoldLastCopyUntil(
        job, kFiles,
        [&] {
            writtenWhileCopying = medium->BytesWrittenToDevice() - before;
            return writtenWhileCopying >= (kFiles - 1) * kFileBytes;
        },
        reached);
    job.Run(settings, host, host);

    EXPECT_EQ(job.LastRun().Copied, kFiles);
    EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)");
    EXPECT_TRUE(reached) << "of " << kFiles - 1 << " copies made, " << writtenWhileCopying
                         << " bytes reached the device";
}

// The writes the run asks for while copying fail on this device; the final
// flush must still report them, not take the medium for written.
TEST(MediaExt4, AWriteBackFailureDuringTheRunIsStillReported)
{
    MOUNT_OR_SKIP(medium, TestMedium::Ext4FailingWrites, 64);
    TempDir src;
    const std::vector<TSourceEntry> entries = Tracks(src, 24, 1 << 20);

    bool fullWhileCopying = false;
    RecordingHost host(entries);
    TJobSettings settings{medium->Path(), kMb64, false, 5};
    TCopyJob job;
    HoldLastCopyUntil(
        job, entries.size(), [&] { return medium->DeviceFull(); }, fullWhileCopying);
    job.Run(settings, host, host);

    ASSERT_TRUE(fullWhileCopying) << "no write reached the device while the run copied";
    EXPECT_TRUE(job.LastRun().FlushFailed);
    ASSERT_EQ(host.Warnings().size(), 1u);
    // The file system may have turned read-only by the time the last copy is
    // linked; that copy is then reported as well, first.
    EXPECT_NE(host.Warnings()[0].find("Schreiben auf das Medium fehlgeschlagen: " + medium->Path() + ": "),
              std::string::npos)
        << host.Warnings()[0];
    EXPECT_EQ(host.LastStatus(), "Fertig mit Fehlern");
}

}  // namespace
