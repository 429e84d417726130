#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/ContentHash.h"
#include "system/FileCopy.h"
#include "system/FolderHandle.h"
#include "system/FsResult.h"
#include "system/Leftovers.h"
#include "system/Paths.h"
#include "TestSupport.h"

namespace {

std::string Reason(int code)
{
    return std::system_category().message(code);
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

class FileCopyTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(FileCopyTest, CopyKeepsContentPermissionsAndModificationTime)
{
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
    };
    const Case cases[] = {
        {"one byte", "x", 0644},
        {"empty", "", 0600},
        {"one MiB and a bit, executable", PatternBytes((1 << 20) + 7, 1), 0755},
        {"read-only source", PatternBytes(4096, 2), 0444},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string source = dir / ("src" + std::to_string(n));
        const std::string target = dir / ("dst" + std::to_string(n++));
        WriteFile(source, c.content);
        ASSERT_EQ(::chmod(source.c_str(), c.mode), 0);
        const struct timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

        const TFsResult result = CopyFileReplacing(source, target);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_EQ(ReadFile(target), c.content) << c.name;
        const struct stat st = StatOf(target);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(st.st_mtim.tv_sec, 1234567890) << c.name;
        EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << c.name;
    }
    EXPECT_EQ(LeftoverTemps(dir.Path()), std::vector<std::string>{});
}

// The first copy of a run finds out that this file system keeps permission
// bits; the later ones still set them, whatever bits each source has.
TEST_F(FileCopyTest, ARunThatLearntItsMediumKeepsModesStillCopiesThem)
{
    TCopyMemo memo;
    TCopyRequest request;
    request.memo = &memo;
    int n = 0;
    for (const mode_t mode : {0644, 0600, 0755, 0640}) {
        const std::string source = dir / ("mode" + std::to_string(n));
        const std::string target = dir / ("copy" + std::to_string(n++));
        WriteFile(source, "x");
        ASSERT_EQ(::chmod(source.c_str(), mode), 0);
        ASSERT_TRUE(CopyFileReplacing(source, target, request).ok) << std::oct << mode;
        EXPECT_EQ(StatOf(target).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(memo.KeepsPermissionBits, 1);
    }
}

TEST_F(FileCopyTest, CopyOfASparseFileKeepsItsHoles)
{
    const off_t size = 64LL << 20;
    const std::string head = PatternBytes(5000, 3), middle = PatternBytes(100, 4), tail = "end";
    WriteSparse(dir / "sparse.img", size, {{0, head}, {20LL << 20, middle}, {size - 3, tail}});
    ASSERT_TRUE(CopyFileReplacing(dir / "sparse.img", dir / "copy.img").ok);
    EXPECT_TRUE(SameContent(dir / "sparse.img", dir / "copy.img"));
    EXPECT_EQ(StatOf(dir / "copy.img").st_size, size);
    // Written data only: far below the 64 MiB the holes stand for.
    EXPECT_LT(StatOf(dir / "copy.img").st_blocks * 512, 4LL << 20);

    // A trailing hole must come out as length, not be dropped.
    WriteSparse(dir / "tailhole.img", 10LL << 20, {{4096, "data"}});
    ASSERT_TRUE(CopyFileReplacing(dir / "tailhole.img", dir / "tailcopy.img").ok);
    EXPECT_TRUE(SameContent(dir / "tailhole.img", dir / "tailcopy.img"));
}

TEST_F(FileCopyTest, CopyAcrossFileSystems)
{
    // /dev/shm is a different file system on Debian; the kernel may refuse
    // its own copy between the two and the plain loop takes over.
    struct stat shm {};
    if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == StatOf(dir.Path()).st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no separate writable /dev/shm to copy across";
    const std::string content = PatternBytes((3 << 20) + 11, 5);
    WriteFile(dir / "here.bin", content);
    char shmDir[] = "/dev/shm/vantrel-test.XXXXXX";
    ASSERT_NE(::mkdtemp(shmDir), nullptr);
    const std::string there = std::string(shmDir) + "/there.bin";
    const TFsResult out = CopyFileReplacing(dir / "here.bin", there);
    const TFsResult back = CopyFileReplacing(there, dir / "back.bin");
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_TRUE(back.ok) << back.error;
    EXPECT_EQ(ReadFile(there), content);
    EXPECT_EQ(ReadFile(dir / "back.bin"), content);
    fs::remove_all(shmDir);
}

TEST_F(FileCopyTest, ReplacesAnExistingTargetWhole)
{
    WriteFile(dir / "new.txt", "short");
    WriteFile(dir / "target.txt", "a much longer old content");
    ASSERT_EQ(::chmod((dir / "target.txt").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((dir / "new.txt").c_str(), 0664), 0);
    ASSERT_TRUE(CopyFileReplacing(dir / "new.txt", dir / "target.txt").ok);
    EXPECT_EQ(ReadFile(dir / "target.txt"), "short");
    EXPECT_EQ(StatOf(dir / "target.txt").st_mode & 07777, 0664u);
    EXPECT_EQ(LeftoverTemps(dir.Path()), std::vector<std::string>{});
}

TEST_F(FileCopyTest, FailedCopiesLeaveNothingBehind)
{
    WriteFile(dir / "src.txt", "content");
    WriteFile(dir / "plainfile", "plain");
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "out/taken").c_str(), 0755), 0);
    // A selected file that was replaced by a FIFO after it was measured.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);

    struct Case {
        const char* name;
        std::string source;
        std::string target;
        int code;
    };
    const Case cases[] = {
        {"source missing", dir / "gone.txt", dir / "out/a.txt", ENOENT},
        {"target folder missing", dir / "src.txt", dir / "nofolder/a.txt", ENOENT},
        {"target folder is a file", dir / "src.txt", dir / "plainfile/a.txt", ENOTDIR},
        {"target is a folder", dir / "src.txt", dir / "out/taken", EISDIR},
        {"source is no regular file", dir / "fifo", dir / "out/b.txt", EINVAL},
    };
    for (const auto& c : cases) {
        const TFsResult result = CopyFileReplacing(c.source, c.target);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.code, c.code) << c.name;
        EXPECT_EQ(result.error, Reason(c.code)) << c.name;
    }
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{"fifo", "out/", "out/taken/", "plainfile", "src.txt"}));
    EXPECT_EQ(ReadFile(dir / "plainfile"), "plain");
}

TEST_F(FileCopyTest, ReplaceCheckCanKeepTheExistingFile)
{
    WriteFile(dir / "src.txt", "new");
    WriteFile(dir / "target.txt", "keep me");
    WriteFile(dir / "other.txt", "old");
    const TFileId keep{StatOf(dir / "target.txt").st_dev, StatOf(dir / "target.txt").st_ino};
    std::vector<TFileId> asked;
    TCopyRequest check;
    check.mayReplace = [&](const TFileId& existing) {
        asked.push_back(existing);
        return existing != keep;
    };

    const TFsResult refused = CopyFileReplacing(dir / "src.txt", dir / "target.txt", check);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE((refused.kind == TFsError::Refused));
    EXPECT_EQ(ReadFile(dir / "target.txt"), "keep me");

    EXPECT_TRUE(CopyFileReplacing(dir / "src.txt", dir / "other.txt", check).ok);
    EXPECT_EQ(ReadFile(dir / "other.txt"), "new");
    // A free name is not asked about.
    EXPECT_TRUE(CopyFileReplacing(dir / "src.txt", dir / "fresh.txt", check).ok);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(LeftoverTemps(dir.Path()), std::vector<std::string>{});
}

// The source changes while it is copied, at a point the test chooses: the
// copy is not made, and the file it was to replace keeps its content.
TEST_F(FileCopyTest, SourceChangingDuringTheCopyFailsIt)
{
    struct Case {
        const char* name;
        bool sparse;
        std::function<void(const std::string& source)> change;  // after the first chunk
        bool changed;                                           // else stopped
    };
    const auto truncateTo = [](off_t size) {
        return [size](const std::string& source) { ASSERT_EQ(::truncate(source.c_str(), size), 0); };
    };
    const Case cases[] = {
        {"shrinks", false, truncateTo(1 << 20), true},
        {"shrinks, sparse", true, truncateTo(1 << 20), true},
        {"grows", false, [](const std::string& source) { std::ofstream(source, std::ios::app) << "more"; }, true},
        {"stop requested", false, nullptr, false},
    };
    for (const auto& c : cases) {
        TempDir work;
        const std::string source = work / "song.bin";
        if (c.sparse)
            WriteSparse(source, 3 << 20, {{0, PatternBytes(1 << 20, 1)}, {(3 << 20) - 10, "0123456789"}});
        else
            WriteFile(source, PatternBytes(3 << 20, 2));
        WriteFile(work / "target.bin", "earlier copy");
        TCopyRequest request;
        request.expectedBytes = 3 << 20;
        int chunks = 0;
        request.proceed = [&](std::int64_t) {
            if (++chunks == 1 && c.change)
                c.change(source);
            return c.change != nullptr;
        };

        const TFsResult result = CopyFileReplacing(source, work / "target.bin", request);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ((result.kind == TFsError::Changed), c.changed) << c.name;
        EXPECT_EQ((result.kind == TFsError::Stopped), !c.changed) << c.name;
        EXPECT_EQ(ReadFile(work / "target.bin"), "earlier copy") << c.name;
        EXPECT_EQ(ListTree(work.Path()), (std::vector<std::string>{"song.bin", "target.bin"})) << c.name;
    }

    // Measured at another size than it has now: not even started.
    WriteFile(dir / "src.bin", "12345");
    TCopyRequest measured;
    measured.expectedBytes = 4;
    EXPECT_TRUE(CopyFileReplacing(dir / "src.bin", dir / "copy.bin", measured).kind == TFsError::Changed);
    measured.expectedBytes = 5;
    EXPECT_TRUE(CopyFileReplacing(dir / "src.bin", dir / "copy.bin", measured).ok);
    EXPECT_EQ(ReadFile(dir / "copy.bin"), "12345");
}

// A copy request that takes the hash of what it copies, by the kernel or
// (kernel false) through the copy's buffer.
struct THashedCopy {
    TCopyMemo memo;
    TContentHash hash;
    TCopyRequest request;

    THashedCopy(const std::string& source, bool kernel)
    {
        if (!kernel)
            memo.SetNoKernelCopyFrom(StatOf(source).st_dev);
        request.memo = &memo;
        request.hash = &hash;
    }
    THashedCopy(const THashedCopy&) = delete;
    THashedCopy& operator=(const THashedCopy&) = delete;
};

// The hash a copy takes is the hash of what it copied, whichever way the
// bytes went: by the kernel (read again for the hash, chunk by chunk) or
// through the copy's buffer; holes count as the zeros they read as.
TEST_F(FileCopyTest, HashTakenWhileCopyingIsTheHashOfTheContent)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& source)> make;
    };
    const off_t sparseSize = (8 << 20) + 3;
    const Case cases[] = {
        {"odd size over several chunks",
         [](const std::string& source) { WriteFile(source, PatternBytes((3 << 20) + 4321, 6)); }},
        {"smaller than a chunk", [](const std::string& source) { WriteFile(source, PatternBytes(1001, 7)); }},
        {"empty", [](const std::string& source) { WriteFile(source, ""); }},
        {"sparse",
         [&](const std::string& source) {
             WriteSparse(
                 source, sparseSize,
                 {{0, PatternBytes(5000, 8)}, {(3 << 20) + 7, PatternBytes(300000, 9)}, {sparseSize - 3, "end"}});
         }},
    };
    for (const auto& c : cases) {
        for (const bool kernel : {true, false}) {
            const std::string name = std::string(c.name) + (kernel ? ", by the kernel" : ", through the buffer");
            TempDir work;
            const std::string source = work / "song.bin";
            c.make(source);
            const std::string content = ReadFile(source);
            THashedCopy copy(source, kernel);
            const TFsResult result = CopyFileReplacing(source, work / "copy.bin", copy.request);
            ASSERT_TRUE(result.ok) << name << ": " << result.error;
            EXPECT_EQ(ReadFile(work / "copy.bin"), content) << name;
            EXPECT_EQ(copy.hash.Digest(static_cast<std::int64_t>(content.size())),
                      TContentHash::Of(content.data(), content.size()))
                << name;
        }
    }
}

// A source rewritten in place while it is copied keeps its size, so no short
// read shows it; its time does, on either way of copying.
TEST_F(FileCopyTest, SourceRewrittenInPlaceDuringAHashedCopyFailsIt)
{
    for (const bool kernel : {true, false}) {
        TempDir work;
        const std::string source = work / "song.bin";
        WriteFile(source, PatternBytes(3 << 20, 10));
        // An old time, so the rewrite cannot fall within the same tick of the
        // file system's clock as the writing of the file.
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
        THashedCopy copy(source, kernel);
        int chunks = 0;
        copy.request.proceed = [&](std::int64_t) {
            if (++chunks == 1) {
                const int fd = ::open(source.c_str(), O_WRONLY | O_CLOEXEC);
                EXPECT_EQ(::pwrite(fd, "changed", 7, 2 << 20), 7);
                ::close(fd);
            }
            return true;
        };
        const TFsResult result = CopyFileReplacing(source, work / "copy.bin", copy.request);
        EXPECT_FALSE(result.ok) << kernel;
        EXPECT_TRUE((result.kind == TFsError::Changed)) << kernel;
        EXPECT_EQ(ListTree(work.Path()), std::vector<std::string>{"song.bin"}) << kernel;
    }
}

// A staged copy waits whole under a temporary name in the staging folder,
// then takes its name with the rules of a direct copy: never in place of a
// file it may not replace, nothing left behind when it fails or is dropped,
// and the staging folder goes with the last copy that holds it. A file it
// replaces may be set aside into the staging folder instead, and goes when
// that is dropped.
TEST_F(FileCopyTest, StagedCopiesArePlacedWithTheRulesOfADirectCopy)
{
    WriteFile(dir / "song.mp3", "the song");
    WriteFile(dir / "keep.mp3", "a source");
    ASSERT_EQ(::mkdir((dir / "Disk001").c_str(), 0755), 0);
    WriteFile(dir / "Disk001/002_song.mp3", "an earlier copy");
    TFsResult why;
    const TFolderRef root = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(root) << why.error;
    bool made = true;
    const TFolderRef disk = TFolderHandle::Create(*root, "Disk001", &made, why);
    ASSERT_TRUE(disk) << why.error;
    EXPECT_FALSE(made) << "it was there";
    TFolderRef staging = TFolderHandle::CreateStaging(root, why);
    ASSERT_TRUE(staging) << why.error;
    const std::string stagingName = FileNameOf(staging->Path());
    EXPECT_TRUE(IsTempName(stagingName)) << stagingName;

    const TFileId source{StatOf(dir / "keep.mp3").st_dev, StatOf(dir / "keep.mp3").st_ino};
    struct Case {
        const char* name;
        bool setAside;  // a file in the way is set aside, not replaced
        bool ok;
        bool refused;
        std::string content;
        std::string aside;  // what waits in the staging folder until the aside is dropped
    };
    ::link((dir / "keep.mp3").c_str(), (dir / "Disk001/003_song.mp3").c_str());  // a source in the way
    WriteFile(dir / "Disk001/005_song.mp3", "another earlier copy");
    const Case cases[] = {
        {"001_song.mp3", false, true, false, "the song", ""},                     // a free name
        {"002_song.mp3", false, true, false, "the song", ""},                     // replaces an earlier copy
        {"003_song.mp3", true, false, true, "a source", ""},                      // a source stays
        {"004_song.mp3", true, true, false, "the song", ""},                      // a free name, nothing set aside
        {"005_song.mp3", true, true, false, "the song", "another earlier copy"},  // the earlier copy waits aside
    };
    for (const auto& c : cases) {
        TStagedCopy staged(staging);
        TStagedCopy aside(staging);
        TCopyRequest request;
        request.mayReplace = [&](const TFileId& existing) { return existing != source; };
        request.stageIn = &staged;
        request.folder = disk.get();
        const std::string target = disk->Path() + "/" + c.name;
        ASSERT_TRUE(CopyFileReplacing(dir / "song.mp3", target, request).ok) << c.name;
        EXPECT_TRUE(staged.Holds());
        EXPECT_EQ(ListTree(staging->Path()).size(), 1u) << "the copy waits in the staging folder";
        request.stageIn = nullptr;
        request.setAside = c.setAside ? &aside : nullptr;
        const TFsResult placed = PlaceStagedCopy(staged, target, request);
        EXPECT_EQ(placed.ok, c.ok) << c.name;
        EXPECT_EQ((placed.kind == TFsError::Refused), c.refused) << c.name;
        EXPECT_EQ(ReadFile(dir / "Disk001/" + c.name), c.content) << c.name;
        EXPECT_FALSE(staged.Holds());
        EXPECT_EQ(aside.Holds(), !c.aside.empty()) << c.name;
        const auto waiting = ListTree(staging->Path());
        ASSERT_EQ(waiting.size(), c.aside.empty() ? 0u : 1u) << c.name;
        if (!c.aside.empty()) {
            EXPECT_EQ(ReadFile(staging->Path() + "/" + waiting[0]), c.aside) << c.name;
        }
        aside.Drop();
        EXPECT_EQ(ListTree(staging->Path()), std::vector<std::string>{}) << c.name;
    }
    {
        TStagedCopy dropped(staging);
        TCopyRequest request;
        request.stageIn = &dropped;
        request.folder = disk.get();
        ASSERT_TRUE(CopyFileReplacing(dir / "song.mp3", disk->Path() + "/006_song.mp3", request).ok);
    }
    EXPECT_EQ(ListTree(staging->Path()), std::vector<std::string>{}) << "a dropped copy leaves nothing";
    EXPECT_FALSE(std::filesystem::exists(dir / "Disk001/006_song.mp3"));
    staging.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / stagingName)) << "the staging folder went with its last holder";
}

// An unnamed copy gets its name by its descriptor where the kernel lets this
// process do that (older kernels only root), otherwise through /proc, also
// before the run has learnt which. As root, the unprivileged case runs in a
// child that has become nobody.
TEST_F(FileCopyTest, UnnamedCopiesGetTheirNamesWithAndWithoutPrivilege)
{
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    WriteFile(dir / "source.txt", "content");
    ASSERT_EQ(::chmod((dir / "source.txt").c_str(), 0644), 0);
    const auto copyBoth = [&](const std::string& tag, bool learnt) {
        TCopyMemo memo;
        memo.NoLinkByDescriptor = learnt;
        TCopyRequest request;
        request.memo = &memo;
        const std::string fresh = dir / (tag + "-fresh.txt");
        const std::string existing = dir / (tag + "-existing.txt");
        WriteFile(existing, "old");
        return CopyFileReplacing(dir / "source.txt", fresh, request).ok
            && CopyFileReplacing(dir / "source.txt", existing, request).ok && ReadFile(fresh) == "content"
            && ReadFile(existing) == "content";
    };
    for (const bool learnt : {false, true}) {
        const std::string tag = learnt ? "learnt" : "asked";
        EXPECT_TRUE(copyBoth("as-we-are-" + tag, learnt)) << tag;
        const auto unprivileged = [&] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(2);
            ::_exit(copyBoth("unprivileged-" + tag, learnt) ? 0 : 1);
        };
        EXPECT_EXIT(unprivileged(), ::testing::ExitedWithCode(0), "") << tag;
    }
    EXPECT_EQ(LeftoverTemps(dir.Path()), std::vector<std::string>{});
}

// A file-size limit makes the real write fail after part of the file; the
// limit and the ignored SIGXFSZ live only in the forked child.
TEST_F(FileCopyTest, CopyFailingHalfWayKeepsTheOldTargetAndLeavesNoTemp)
{
    const std::string content = PatternBytes(1 << 20, 6);
    WriteFile(dir / "big.bin", content);
    WriteFile(dir / "existing.bin", "old content");

    for (const std::string& target : {dir / "existing.bin", dir / "fresh.bin"}) {
        const auto limitedCopy = [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit {
                256 * 1024, 256 * 1024
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const TFsResult result = CopyFileReplacing(dir / "big.bin", target);
            ::_exit(!result.ok && result.code == EFBIG ? 0 : 1);
        };
        EXPECT_EXIT(limitedCopy(), ::testing::ExitedWithCode(0), "") << target;
    }
    EXPECT_EQ(ReadFile(dir / "existing.bin"), "old content");
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{"big.bin", "existing.bin"}));

    // The same copy without the limit goes through.
    ASSERT_TRUE(CopyFileReplacing(dir / "big.bin", dir / "existing.bin").ok);
    EXPECT_EQ(ReadFile(dir / "existing.bin"), content);
}

}  // namespace
