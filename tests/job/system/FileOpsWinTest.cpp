// The Windows file layer: UTF-16 names, backslash joins, drive-letter, long
// and UNC destinations, the names Windows refuses, a source never replaced
// and no temporary name left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include "CopyJob.h"
#include "run/Names.h"
#include "system/FileCopy.h"
#include "system/FolderHandle.h"
#include "system/FsResult.h"
#include "system/Leftovers.h"
#include "system/Volume.h"
#include "system/VolumeWin.h"
#include "system/SizeProbe.h"
#include "system/Paths.h"
#include "TestSupport.h"
#include "system/Win32Text.h"

namespace {

using Calls = std::vector<std::string>;

// Held open by another opener that shares nothing.
class ExclusiveOpen {
public:
    // Share mode 0 makes later opens for reading or writing fail while the handle lives.
    // OPEN_EXISTING makes nothing, so the file has to be written first. A failed open is kept as
    // INVALID_HANDLE_VALUE and shows only through Held().
    explicit ExclusiveOpen(const std::string& path)
        : m_file(::CreateFileW(PathOf(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {}
    ~ExclusiveOpen()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_file);
    }
    // To be asserted before the lock is relied on: without it, the held file would measure its 4
    // bytes and not -1, and the blame would fall on the measuring.
    bool Held() const { return m_file != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_file;
};

// A folder for a test's files, deep ones too; one already there will do.
bool MakeFolder(const std::string& path)
{
    // The long form from WidePath lets this work below parents beyond 259 characters. One level is
    // made, so the parent must exist. ERROR_ALREADY_EXISTS also comes for a file of that name, so
    // true says only that the name is there.
    return ::CreateDirectoryW(WidePath(path).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

// gtest builds the fixture anew for each test, so each has its own TempDir and the fixed file
// names never meet. In() joins with backslashes, while dir / "name" is used where forward slashes
// are wanted. The tests on this fixture try single calls for names, sizes, identities, folders and
// copies; WindowsDestinationTest below builds on it to run whole jobs.
class FileOpsWinTest : public ::testing::Test {
protected:
    // dir's path as the job receives it, with backslashes.
    std::string In(const std::string& name) const { return JoinPath(dir.Path(), name); }
    TempDir dir;
};

// Covers UTF-8 sequences of two, three and four bytes; the emoji needs a surrogate pair in UTF-16.
// The job tests find a source again by its name, so each must be unique here, and each must be a
// name Windows accepts: the curly quotes are, a plain double quote would not be.
const std::string kUnicodeNames[] = {
    "Ärger über Öl.mp3", "Ελληνικά σ.mp3", "日本語の歌.mp3", "emoji 😀 beyond the BMP.mp3", "Ça va – “quoted”.flac",
};

TEST_F(FileOpsWinTest, UnicodeNamesAreMeasuredMadeAndCopied)
{
    ASSERT_TRUE(MakeFolder(In("Ziel – ü")));
    ASSERT_TRUE(IsFolder(In("Ziel – ü")));
    std::uint32_t seed = 1;
    for (const auto& name : kUnicodeNames) {
        // Both arguments depend on the seed, giving 1001 bytes for the first name and 1005 for the
        // fifth, so two sources mixed up cannot pass as equal.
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
    // The first four characters of an entry are the "001_" added to the target name; what follows
    // must be the source's name exactly.
    for (const auto& entry : ListTree(In("Ziel – ü")))
        onDisk.insert(entry.substr(4));
    EXPECT_EQ(onDisk, std::set<std::string>(std::begin(kUnicodeNames), std::end(kUnicodeNames)));
}

// Wine reaches long paths without the long form; Windows does not. So the
// form itself is checked here.
struct WideCase {
    std::string name;
    std::string path;
    std::wstring wide;
};
// Already longer than 259 by itself, so a row built with it is long whatever stands in front. Such
// a name is over the 255 units a volume takes, which does not matter here: the paths are only
// converted, never opened.
const std::string k300(300, 'x');
const std::wstring kW300(300, L'x');
const WideCase kWidePaths[] = {
    {"short stays", "C:\\Musik\\a.mp3", L"C:\\Musik\\a.mp3"},
    {"UTF-16 of the UTF-8", "C:\\Ärger\\😀.mp3", L"C:\\\u00C4rger\\\U0001F600.mp3"},
    {"long drive path", "C:\\" + k300, L"\\\\?\\C:\\" + kW300},
    {"long with slashes and dots", "C:/a/../" + k300, L"\\\\?\\C:\\" + kW300},
    {"long UNC path", "\\\\server\\share\\" + k300, L"\\\\?\\UNC\\server\\share\\" + kW300},
    {"long form stays", "\\\\?\\C:\\" + k300, L"\\\\?\\C:\\" + kW300},
    {"long relative stays relative", k300, kW300},
};

TEST(WidePath, LongPathsTakeTheLongForm)
{
    for (const auto& c : kWidePaths)
        EXPECT_TRUE(WidePath(c.path) == c.wide) << c.name;
}

TEST_F(FileOpsWinTest, MeasuresFilesAndNothingElse)
{
    WriteFile(In("five.txt"), "12345");
    WriteFile(In("empty.txt"), "");
    WriteFile(In("held.txt"), "held");
    // 4294967396 bytes: a size cut to its low 32 bits would come back as 100.
    WriteSparse(In("huge.bin"), (4LL << 30) + 100, {{0, "head"}});
    ASSERT_TRUE(MakeFolder(In("folder")));
    // Beyond the 259 characters of the plain calls: the long form reaches it.
    std::string deep = dir.Path();
    // Each round adds 26 characters, a separator and a name of 25, so the whole path passes the
    // limit while each single name stays far below its own. A level is made per round because
    // MakeFolder makes no parents.
    while (deep.size() < 300) {
        deep = JoinPath(deep, "a_rather_long_folder_name");
        ASSERT_TRUE(MakeFolder(deep)) << deep.size();
    }
    WriteFile(JoinPath(deep, "deep.txt"), "abc");
    // Opened after the file was written, since the lock would keep the writing out as well. It
    // lives to the end of the test and so covers the whole loop over the cases.
    ExclusiveOpen held(In("held.txt"));
    ASSERT_TRUE(held.Held());

    struct Case {
        std::string name;
        std::string path;
        std::int64_t size;
    };
    // 0 is a size and -1 the refusal, which keeps the empty file apart from the missing one. NUL
    // has its own row because Windows opens it without complaint although it is no file on disk.
    const Case cases[] = {
        {"five bytes", In("five.txt"), 5},
        {"slashes instead of backslashes", dir / "five.txt", 5},
        {"name in other case", In("FIVE.TXT"), 5},
        {"empty file", In("empty.txt"), 0},
        {"over 4 GiB, all 64 bits", In("huge.bin"), (4LL << 30) + 100},
        {"path longer than 259", JoinPath(deep, "deep.txt"), 3},
        {"held open by another without sharing", In("held.txt"), -1},
        {"missing", In("missing.txt"), -1},
        {"folder", In("folder"), -1},
        {"below a file", JoinPath(In("five.txt"), "x"), -1},
        {"device", "NUL", -1},
        {"empty path", "", -1},
        {"display name of the computer node", "Computer", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSizeByName(c.path), c.size) << c.name;
}

TEST_F(FileOpsWinTest, FileIdIsVolumeAndFileIndex)
{
    WriteFile(In("a.txt"), "a");
    WriteFile(In("b.txt"), "b");
    // A hard link is a second entry for the same file, so a.txt and hard.txt must share one
    // identity. b.txt has the same size and lies in the same folder but is another file. An
    // identity drawn from name or size would fail one of these checks.
    ASSERT_TRUE(::CreateHardLinkW(PathOf(In("hard.txt")).c_str(), PathOf(In("a.txt")).c_str(), nullptr));
    TFileId a, b, hard, otherCase;
    ASSERT_EQ(FileSizeByName(In("a.txt"), &a), 1);
    ASSERT_EQ(FileSizeByName(In("b.txt"), &b), 1);
    ASSERT_EQ(FileSizeByName(In("hard.txt"), &hard), 1);
    ASSERT_EQ(FileSizeByName(In("A.TXT"), &otherCase), 1);
    EXPECT_EQ(a, hard);
    EXPECT_EQ(a, otherCase);
    EXPECT_NE(a, b);
}

TEST_F(FileOpsWinTest, FoldersAreMadeOneLevelWithTheSystemsReason)
{
    TFsResult why;
    const TFolderRef root = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(root) << why.error;
    bool made = false;
    EXPECT_TRUE(TFolderHandle::Create(*root, "one", &made, why)) << why.error;
    EXPECT_TRUE(made);
    // The call succeeds both times; only the flag tells a new folder from one found there. It must
    // be set back to false, as it still holds true from the first call.
    EXPECT_TRUE(TFolderHandle::Create(*root, "one", &made, why)) << "an existing folder is success";
    EXPECT_FALSE(made);
    // The parent is not made on the way: the call fails with the system's code, and "missing" must
    // not have appeared as a side effect.
    EXPECT_FALSE(TFolderHandle::Create(*root, JoinPath("missing", "two"), &made, why));
    EXPECT_EQ(why.code, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(why.error, SystemErrorText(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(why.error.empty());
    EXPECT_FALSE(IsFolder(In("missing")));
    WriteFile(In("file"), "x");
    // A file that has the name does not pass for an existing folder, and its content has to
    // survive the attempt.
    EXPECT_FALSE(TFolderHandle::Create(*root, "file", &made, why));
    EXPECT_EQ(why.code, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFile(In("file")), "x");
}

TEST_F(FileOpsWinTest, NameRulesAreWindowsRules)
{
    // The rules come from the volume that holds the folder and then steer MediumSafeName. In the
    // example below ? : / < > each become an underscore, and so does the space at the end, which
    // Windows would drop from a name.
    const TNameRules rules = NameRulesOf(dir.Path());
    EXPECT_TRUE(rules.WindowsNames);
    EXPECT_TRUE(rules.IgnoresCase);
    EXPECT_GT(rules.MaxNameUtf16, 0u);
    EXPECT_LE(rules.MaxNameUtf16, 255u);
    // What the job makes of a name from a Linux share that Windows refuses.
    EXPECT_EQ(MediumSafeName("001_What? Now: AC/DC <live>.mp3 ", rules, 4), "001_What_ Now_ AC_DC _live_.mp3_");
}

// Players read a FAT or exFAT folder in the order of its entries, so there
// the copies are placed in numbering order; the volume's file-system name
// tells.
TEST(FileSystemName, FatAndExfatByTheVolumesName)
{
    // The whole name has to match, case aside: "fat32" counts, but "FAT32 " with its space,
    // "exFAT2" and "vfat" do not. An empty name counts as not FAT.
    const struct {
        const wchar_t* name;
        bool fat;
    } cases[] = {
        {L"FAT", true},     {L"FAT32", true},   {L"exFAT", true}, {L"EXFAT", true}, {L"fat32", true},
        {L"NTFS", false},   {L"ReFS", false},   {L"UDF", false},  {L"CDFS", false}, {L"", false},
        {L"FAT32 ", false}, {L"exFAT2", false}, {L"vfat", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(IsFatFileSystemName(entry.name), entry.fat) << Utf8Of(std::wstring(entry.name));
}

TEST_F(FileOpsWinTest, AFolderOnNtfsIsNotFat)
{
    // Depends on where TempDir lies: with the temporary folder on a FAT or exFAT volume this would
    // fail.
    EXPECT_FALSE(IsFatOrExfat(dir.Path()));
}

// Where the copies wait for their turn on FAT and exFAT: a hidden folder of
// a temporary name, gone with its last reference.
TEST_F(FileOpsWinTest, StagingFolderIsHiddenAndRemovedAtTheEnd)
{
    TFsResult why;
    const TFolderRef root = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(root) << why.error;
    TFolderRef staging = TFolderHandle::CreateStaging(root, why);
    ASSERT_TRUE(staging) << why.error;
    // Kept as a copy, because after the reset there is no object left to ask, and the path is
    // needed to see that the folder has gone.
    const std::string path = staging->Path();
    EXPECT_TRUE(IsTempName(FileNameOf(path))) << path;
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, so without this stop both bit tests below
    // would pass for a folder that could not be read.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(staging->StillInPlace().ok);
    // Drops the last reference. The empty tree below shows that nothing the staging folder held
    // stays behind either.
    staging.reset();
    EXPECT_FALSE(IsFolder(path));
    EXPECT_EQ(ListTree(dir.Path()), std::vector<std::string>{});
}

TEST_F(FileOpsWinTest, FreeSpaceAndLargestFileOfTheVolume)
{
    const TFreeSpace space = FreeSpaceOf(dir.Path());
    EXPECT_GT(space.FreeBytes, 0);
    EXPECT_GE(space.Unit, 512);
    // n & (n - 1) clears the lowest set bit, which leaves 0 for a power of two: 4096 & 4095 is 0,
    // but 6144 & 6143 is 4096. A unit of 0 would pass too, and the check for at least 512 rules
    // that out.
    EXPECT_EQ(space.Unit & (space.Unit - 1), 0) << "an allocation unit is a power of two";
    EXPECT_EQ(space.Folders, TFolderCost::Fat);
    // -1 keeps "cannot be told" apart from 0, which would be a full volume.
    EXPECT_EQ(FreeSpaceOf(In("missing")).FreeBytes, -1);
    // Wine shows its C: drive as NTFS: no 4 GiB limit.
    EXPECT_EQ(MaxFileBytesOf(dir.Path()), INT64_MAX);
}

TEST_F(FileOpsWinTest, CanonicalFolderIgnoresSpellingAndCase)
{
    ASSERT_TRUE(MakeFolder(In("Musik")));
    const std::string canonical = CanonicalFolder(In("Musik"));
    EXPECT_TRUE(IsAbsolutePath(canonical)) << canonical;
    // Compared through NameKey, so the two results may differ in case where the volume ignores it,
    // but in nothing else: not in the slash at the end here, nor in the step up and down again
    // below.
    EXPECT_EQ(NameKey(CanonicalFolder(dir / "MUSIK/"), NameRulesOf(dir.Path())),
              NameKey(canonical, NameRulesOf(dir.Path())));
    EXPECT_EQ(NameKey(CanonicalFolder(JoinPath(In("Musik"), "..\\Musik")), NameRulesOf(dir.Path())),
              NameKey(canonical, NameRulesOf(dir.Path())));
}

// Each way a copy can go wrong: the target keeps what it had, and no
// temporary file stays in the folder.
struct FailureCase {
    const char* name;
    // 100 cannot fit the source of 3145728 bytes and must end as Changed; with -1 no such mismatch
    // is reported.
    std::int64_t expectedBytes;
    bool sourceMissing;
    // The target then lies below a folder that is never made, so there is no earlier copy to write
    // first or to read back.
    bool targetFolderMissing;
    bool refuse;       // mayReplace says no
    bool stopHalfWay;  // proceed says no after the first chunk
    // The kind of failure expected. The two rows with a missing path set none of them and must
    // bring an error text instead.
    bool changed, refused, stopped;
};
const FailureCase kFailures[] = {
    {"source measured at another size", 100, false, false, false, false, true, false, false},
    {"source gone", -1, true, false, false, false, false, false, false},
    {"target folder gone", -1, false, true, false, false, false, false, false},
    {"existing target may not be replaced", -1, false, false, true, false, false, true, false},
    {"stopped half-way", -1, false, false, false, true, false, false, true},
};

TEST_F(FileOpsWinTest, FailedCopiesLeaveTheTargetAndNoTemporary)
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
        // Matters only where the target exists, which is why the refusing row leaves the target
        // folder in place.
        request.mayReplace = [&](const TFileId&) { return !c.refuse; };
        // Stays true up to 1048575 bytes. A no from 1 MiB on falls into the middle of the 3 MiB,
        // when the temporary file has content that must be cleared away.
        request.proceed = [&](std::int64_t written) { return !c.stopHalfWay || written < (1 << 20); };
        const TFsResult result = CopyFileReplacing(source, target, request);

        EXPECT_FALSE(result.ok) << c.name;
        // Comparing two booleans checks both directions: the kind must appear where it is expected
        // and must not in the other rows.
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

TEST_F(FileOpsWinTest, ReplacesWholeAndKeepsTheModificationTime)
{
    const std::string content = PatternBytes(5000, 3);
    WriteFile(In("song.mp3"), content);
    // Far enough back that a copy stamped with the present cannot match. Whole hours leave the
    // fraction of a second untouched, so the copy's time can be compared exactly.
    const auto then = fs::last_write_time(PathOf(In("song.mp3"))) - std::chrono::hours(24 * 400);
    fs::last_write_time(PathOf(In("song.mp3")), then);
    WriteFile(In("001_song.mp3"), std::string(20000, 'x'));  // longer: nothing of it may stay
    std::vector<TFileId> asked;
    TCopyRequest request;
    // The true size of the source, so the size check is active and has to let the copy through.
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
    // The request is used again: its size still fits song.mp3, and its callback records into the
    // vector just emptied.
    ASSERT_TRUE(CopyFileReplacing(In("song.mp3"), In("002_song.mp3"), request).ok);
    EXPECT_TRUE(asked.empty());
}

// A process number is used again: only a copy that holds its temporary file
// open, or a run its staging folder, keeps it.
TEST_F(FileOpsWinTest, LeftoversAreRemovedUnlessALiveRunHoldsThem)
{
    const std::string ended = ".vantrel-" + std::to_string(EndedProcessId()) + "-1";
    // Bears the number of this running process but is held by nobody, so it must go just as the
    // ended one does: the number alone protects nothing.
    const std::string ours = ".vantrel-" + std::to_string(::GetCurrentProcessId()) + "-1";
    const std::string held = ".vantrel-" + std::to_string(::GetCurrentProcessId()) + "-2";
    // A staging folder left by an ended run. A file is put inside, so removing it takes more than
    // removing an empty folder.
    const std::string staging = ".vantrel-" + std::to_string(EndedProcessId()) + "-3";
    // The notes file shares the prefix but not the numbers after it, and must stay like the song.
    // The literals are wrapped because a braced list in a range-for needs elements of one type.
    for (const auto& name : {ended, ours, held, std::string(".vantrel-notes.txt"), std::string("song.mp3")})
        WriteFile(In(name), "x");
    ASSERT_TRUE(::CreateDirectoryW(WidePath(In(staging)).c_str(), nullptr));
    WriteFile(In(staging + "/" + staging + "1"), "x");
    // As a copy under way holds its temporary file.
    const HANDLE writer = ::CreateFileW(WidePath(In(held)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    // If the open had failed, nothing would hold the file, and its removal would look like an
    // error of the clean-up.
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    TFsResult why;
    const TFolderRef folder = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(folder) << why.error;
    // Must stay in scope up to the comparison: the folder goes with its last reference, and the
    // expected names would go with it.
    const TFolderRef live = TFolderHandle::CreateStaging(folder, why);
    ASSERT_TRUE(live) << why.error;
    const std::string liveName = FileNameOf(live->Path());
    // No handle is kept on this file itself; it stays because the run holds the folder around it.
    WriteFile(In(liveName + "/" + liveName + "1"), "staged");

    // Runs while writer is still open and live still referenced; closing either before would turn
    // its files into leftovers.
    RemoveLeftoverTemps(dir.Path());
    ::CloseHandle(writer);
    Calls kept{
        held,      liveName + "/", liveName + "/.vantrel-lock", liveName + "/" + liveName + "1", ".vantrel-notes.txt",
        "song.mp3"};
    // The lists are compared in order, and the place of the staging name depends on numbers known
    // only at run time, so the expected list cannot be written down sorted.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(ListTree(dir.Path()), kept);
}

// ---- The job on Windows destinations ---------------------------------------------

// The names in folder, looked at through the wide calls in the long form
// (std::filesystem here stops at 260 characters).
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WidePath(JoinPath(folder, "*")).c_str(), &found);
    // A folder that cannot be searched looks like an empty one. The caller still notices, since it
    // compares with the names it expects.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileW has delivered the first entry already, so the body must run before
    // FindNextFileW; a plain while would lose it.
    do {
        const std::string name = Utf8Of(std::wstring(found.cFileName));
        if (name != "." && name != "..")
            names.insert(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// Reads through the long form in pieces of 4096 bytes. ReadFile marks the end by succeeding with 0
// bytes, so the loop tests both. A file that does not open reads as empty, which differs from the
// 500 bytes of a source.
std::string ReadLong(const std::string& path)
{
    const HANDLE file =
        ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string content;
    if (file == INVALID_HANDLE_VALUE)
        return content;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    ::CloseHandle(file);
    return content;
}

// Ties a whole job to what it leaves on disk: MakeSources writes the files, Run copies them and
// hands back the host with its recorded calls and warnings, and the tests set these against the
// folders as NamesIn and ReadLong see them.
class WindowsDestinationTest : public FileOpsWinTest {
protected:
    // Runs the job on sources named names into destination; returns the host.
    RecordingHost Run(const std::string& destination, const std::vector<std::string>& sources)
    {
        RecordingHost host(SelectedEntries(sources));
        TJobSettings settings{destination, 2, false, 5};
        TCopyJob job;
        // A fixed seed repeats the same draw in each run, so a failure can be reproduced.
        job.SetSeed(1);
        job.Run(settings, host, host);
        return host;
    }

    std::vector<std::string> MakeSources(const std::string& folder)
    {
        std::vector<std::string> paths;
        std::uint32_t seed = 10;
        for (const auto& name : kUnicodeNames) {
            paths.push_back(JoinPath(folder, name));
            // The lengths are all 500 and only the pattern changes, with seeds 10 to 14, so a
            // mix-up of two sources shows in the bytes alone.
            WriteFile(paths.back(), PatternBytes(500, seed++));
        }
        return paths;
    }
};

TEST_F(WindowsDestinationTest, DriveLetterLongAndUncDestinations)
{
    ASSERT_TRUE(MakeFolder(In("src")));
    const auto sources = MakeSources(In("src"));
    // Leads from a copy's name, once its number is cut off, back to the source whose bytes it must
    // have.
    std::map<std::string, std::string> byName;
    for (const auto& path : sources)
        byName[FileNameOf(path)] = path;

    struct Case {
        std::string name;
        std::string destination;
        // The same folder in its plain spelling, for making it and looking into it, while the job
        // gets destination with its extra backslash or prefix.
        std::string seenAs;
    };
    std::vector<Case> cases = {
        {"drive letter", In("plain"), In("plain")},
        {"drive letter with a trailing backslash", In("trailing") + "\\", In("trailing")},
        {"long form", "\\\\?\\" + In("long"), In("long")},
    };
    // Deeper than the plain calls reach, but for the long form.
    std::string deep = In("deep");
    ASSERT_TRUE(MakeFolder(deep));
    // Grows by 27 characters a round until the path has at least 280. The folders are made here,
    // so the loop over the cases leaves this one out.
    while (deep.size() < 280) {
        deep = JoinPath(deep, "folder_name_of_some_length");
        ASSERT_TRUE(MakeFolder(deep));
    }
    cases.push_back({"beyond 260 characters", deep, deep});
    // UNC: a share that the test environment offers (VANTREL_TEST_UNC).
    char unc[512];
    const DWORD uncLength = ::GetEnvironmentVariableA("VANTREL_TEST_UNC", unc, sizeof unc);
    // 0 means that the variable is not set. For a value too long the call returns the size it
    // needs, which is at least sizeof unc, and the buffer then holds no usable text.
    if (uncLength > 0 && uncLength < sizeof unc)
        cases.push_back({"UNC share", std::string(unc, uncLength), std::string(unc, uncLength)});
    else
        std::printf("note: no UNC case, VANTREL_TEST_UNC names no share\n");

    for (const auto& c : cases) {
        if (c.destination != deep && c.name != "UNC share") {
            ASSERT_TRUE(MakeFolder(c.seenAs)) << c.name;
        }
        const RecordingHost host = Run(c.destination, sources);
        // The call before the last one; at least two must have been recorded for this index to be
        // valid.
        EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)") << c.name;
        EXPECT_EQ(host.Warnings(), Calls{}) << c.name;
        // Nothing but the job's own folder may be there, so a share used for the UNC case has to
        // hold no other entries.
        EXPECT_EQ(NamesIn(c.seenAs), std::set<std::string>{"Disk001"}) << c.name;
        const std::string disk = JoinPath(c.seenAs, "Disk001");
        std::set<std::string> copied;
        for (const auto& copy : NamesIn(disk)) {
            const auto source = byName.find(copy.substr(4));
            // Has to stop the test, since source->second is read next and the end of the map has
            // no element.
            ASSERT_NE(source, byName.end()) << c.name << ": stray " << copy;
            EXPECT_EQ(ReadLong(JoinPath(disk, copy)), ReadLong(source->second)) << c.name << ": " << copy;
            copied.insert(copy.substr(4));
        }
        EXPECT_EQ(copied.size(), sources.size()) << c.name << ": every source once, no temporary";
    }
}

TEST_F(WindowsDestinationTest, RelativeAndDriveRelativeDestinationsAreRefused)
{
    ASSERT_TRUE(MakeFolder(In("src")));
    const auto sources = MakeSources(In("src"));
    const std::string drive = dir.Path().substr(0, 2);  // "C:"
    // "C:" means the current folder of that drive and a path without its drive letter means the
    // current drive, so both depend on the state of the process. For C:\Temp\x the list holds "C:"
    // and "\Temp\x", next to a bare folder name and a display name.
    for (const std::string& destination : {drive, std::string("src"), dir.Path().substr(2), std::string("Computer")}) {
        const RecordingHost host = Run(destination, sources);
        EXPECT_EQ(host.Warnings(), Calls{"Kein gültiger Zielordner: " + destination + ": kein absoluter Pfad"})
            << destination;
    }
}

// A selected file in the destination, named in other case than the copy
// that the draw would make: on Windows that copy is the selected file.
TEST_F(WindowsDestinationTest, NeverReplacesASourceThatDiffersOnlyInCase)
{
    ASSERT_TRUE(MakeFolder(In("src")));
    const std::string song = JoinPath(In("src"), "song.mp3");
    WriteFile(song, PatternBytes(5000, 1));
    std::set<std::string> outcomes;
    // The draw decides whether there is a clash. With song first, its copy would be 001_song.mp3,
    // which on Windows is the selected 001_SONG.MP3, and it must be refused. With the earlier file
    // first, song gets another number and both are copied.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        TempDir out;
        ASSERT_TRUE(MakeFolder(JoinPath(out.Path(), "Disk001")));
        const std::string earlier = JoinPath(JoinPath(out.Path(), "Disk001"), "001_SONG.MP3");
        const std::string earlierContent = PatternBytes(3000, 99);
        WriteFile(earlier, earlierContent);
        RecordingHost host(SelectedEntries({song, earlier}));
        TJobSettings settings{out.Path(), 2, false, 5};
        TCopyJob job;
        job.SetSeed(seed);
        job.Run(settings, host, host);

        // Checked for both orders: the selected file keeps its bytes whether or not the draw
        // brought a clash.
        EXPECT_EQ(ReadFile(earlier), earlierContent) << "seed " << seed;
        if (job.LastRun().Failed == 1) {
            outcomes.insert("song first");
            EXPECT_EQ(host.Warnings(),
                      Calls{"1 File(s) konnten nicht kopiert werden.\n"
                            + JoinPath(JoinPath(out.Path(), "Disk001"), "001_song.mp3")
                            + ": Ziel ist eine der Quelldateien"});
        } else {
            outcomes.insert("earlier first");
            EXPECT_EQ(job.LastRun().Copied, 2);
        }
        EXPECT_EQ(LeftoverTemps(out.Path()), Calls{});
    }
    // Without this check, seeds that all drew the same order would let the test pass with the
    // refusal never tried.
    EXPECT_EQ(outcomes.size(), 2u) << "the seeds did not reach both draw orders";
}

}  // namespace
