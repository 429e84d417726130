// Copies on Windows: UTF-16 names, a failed copy that leaves the target and
// no temporary name behind, a replacement that is whole.
#include <gtest/gtest.h>

#include "system/FileCopy.h"
#include "system/FolderHandle.h"
#include "system/FsResult.h"
#include "system/Paths.h"
#include "system/SizeProbe.h"
#include "TestSupport.h"
#include "TestSupportWin.h"

namespace {

using Calls = std::vector<std::string>;

// Drives CopyFileReplacing against real folders and checks three outcomes: names beyond ASCII
// arrive unchanged, a copy that fails leaves an existing target as it was, and one that succeeds
// leaves nothing of the longer file it replaced. The tests share one pattern: write source and
// target bytes, shape a TCopyRequest through its size and two callbacks, then judge the TFsResult,
// the bytes read back and the leftover temporary names. The failure test walks a table and takes a
// new TempDir for each row, so that no row sees the files of an earlier one.
class FileCopyWinTest : public WindowsFolderTest {};

TEST_F(FileCopyWinTest, UnicodeNamesAreMeasuredMadeAndCopied)
{
    ASSERT_TRUE(MakeFolder(In("Ziel – ü")));
    ASSERT_TRUE(IsFolder(In("Ziel – ü")));
    std::uint32_t seed = 1;
    for (const auto& name : kUnicodeNames) {
        // Length and pattern both move with the seed (1001 bytes for seed 1, 1002 for seed 2), so
        // a copy that took the bytes of another source would differ in size already.
        const std::string content = PatternBytes(1000 + seed, seed);
        ++seed;
        WriteFile(In(name), content);
        EXPECT_EQ(FileSizeByName(In(name)), static_cast<std::int64_t>(content.size())) << name;
        const std::string target = JoinPath(In("Ziel – ü"), "001_" + name);
        const TFsResult copied = CopyFileReplacing(In(name), target);
        ASSERT_TRUE(copied.ok) << name << ": " << copied.error;
        EXPECT_EQ(ReadFile(target), content) << name;
    }
    // The names on disk are the UTF-16 of the UTF-8 names, nothing lost.
    std::set<std::string> onDisk;
    // substr(4) cuts the "001_" put in front of each target name, which leaves the source's name.
    // Compared as sets, a missing, extra or altered name breaks the equality.
    for (const auto& entry : ListTree(In("Ziel – ü")))
        onDisk.insert(entry.substr(4));
    EXPECT_EQ(onDisk, std::set<std::string>(std::begin(kUnicodeNames), std::end(kUnicodeNames)));
}

// Each way a copy can go wrong: the target keeps what it had, and no
// temporary file stays in the folder.
struct FailureCase {
    const char* name;
    // With -1 the 3 MiB source is not reported as changed, so the rows that use it can fail for
    // their own reason.
    std::int64_t expectedBytes;
    bool sourceMissing;
    bool targetFolderMissing;
    bool refuse;       // mayReplace says no
    bool stopHalfWay;  // proceed says no after the first chunk
    // At most one is set in a row. With none set, the copy has to fail with a text from the system
    // instead.
    bool changed, refused, stopped;
};
const FailureCase kFailures[] = {
    {"source measured at another size", 100, false, false, false, false, true, false, false},
    {"source gone", -1, true, false, false, false, false, false, false},
    {"target folder gone", -1, false, true, false, false, false, false, false},
    {"existing target may not be replaced", -1, false, false, true, false, false, true, false},
    {"stopped half-way", -1, false, false, false, true, false, false, true},
};

TEST_F(FileCopyWinTest, FailedCopiesLeaveTheTargetAndNoTemporary)
{
    const std::string content = PatternBytes(3 << 20, 5);  // three chunks
    for (const auto& c : kFailures) {
        TempDir out;
        const std::string source = JoinPath(out.Path(), "source.mp3");
        if (!c.sourceMissing)
            WriteFile(source, content);
        const std::string folder = c.targetFolderMissing ? JoinPath(out.Path(), "gone") : out.Path();
        const std::string target = JoinPath(folder, "001_source.mp3");
        if (!c.targetFolderMissing)
            WriteFile(target, "earlier copy");
        TCopyRequest request;
        request.expectedBytes = c.expectedBytes;
        request.mayReplace = [&](const TFileId&) { return !c.refuse; };
        // Says yes below 1048576 written bytes and no from there on, so the stop comes when data
        // has been written already.
        request.proceed = [&](std::int64_t written) { return !c.stopHalfWay || written < (1 << 20); };
        const TFsResult result = CopyFileReplacing(source, target, request);

        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ((result.kind == TFsError::Changed), c.changed) << c.name;
        EXPECT_EQ((result.kind == TFsError::Refused), c.refused) << c.name;
        EXPECT_EQ((result.kind == TFsError::Stopped), c.stopped) << c.name;
        if (!c.changed && !c.refused && !c.stopped) {
            EXPECT_FALSE(result.error.empty()) << c.name << ": the system's reason";
        }
        if (!c.targetFolderMissing) {
            EXPECT_EQ(ReadFile(target), "earlier copy") << c.name;
        }
        EXPECT_EQ(LeftoverTemps(out.Path()), Calls{}) << c.name;
    }
}

TEST_F(FileCopyWinTest, ReplacesWholeAndKeepsTheModificationTime)
{
    const std::string content = PatternBytes(5000, 3);
    WriteFile(In("song.mp3"), content);
    // Whole hours are subtracted, so the fraction of a second stays as the file system gave it and
    // the exact comparison below meets no rounding. At 400 days back, the time of the copying
    // itself cannot match by chance.
    const auto then = fs::last_write_time(PathOf(In("song.mp3"))) - std::chrono::hours(24 * 400);
    fs::last_write_time(PathOf(In("song.mp3")), then);
    WriteFile(In("001_song.mp3"), std::string(20000, 'x'));  // longer: nothing of it may stay
    std::vector<TFileId> asked;
    TCopyRequest request;
    request.expectedBytes = 5000;
    request.mayReplace = [&](const TFileId& existing) {
        asked.push_back(existing);
        return true;
    };
    const TFsResult result = CopyFileReplacing(In("song.mp3"), In("001_song.mp3"), request);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadFile(In("001_song.mp3")), content);
    EXPECT_EQ(fs::last_write_time(PathOf(In("001_song.mp3"))), then);
    EXPECT_EQ(asked.size(), 1u) << "a taken name is asked about once";
    EXPECT_EQ(LeftoverTemps(dir.Path()), Calls{});

    // A free name is not asked about.
    asked.clear();
    ASSERT_TRUE(CopyFileReplacing(In("song.mp3"), In("002_song.mp3"), request).ok);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
