// Sizes and file ids on Windows: 64 bits, long paths, other case, and
// nothing that is no file.
#include <gtest/gtest.h>

#include <windows.h>

#include "system/FileId.h"
#include "system/Paths.h"
#include "system/SizeProbe.h"
#include "TestSupport.h"
#include "TestSupportWin.h"

namespace {

// Held open by another opener that shares nothing.
class ExclusiveOpen {
public:
    // Share mode 0 makes other opens for reading, writing or deleting fail with a sharing
    // violation until the destructor closes the handle. The path must exist, as OPEN_EXISTING
    // creates nothing.
    explicit ExclusiveOpen(const std::string& path)
        : m_file(::CreateFileW(PathOf(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {}
    ~ExclusiveOpen()
    {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so a failed open leaves
        // nothing to close.
        if (m_file != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_file);
    }
    bool Held() const { return m_file != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_file;
};

class SizeProbeWinTest : public WindowsFolderTest {};

TEST_F(SizeProbeWinTest, MeasuresFilesAndNothingElse)
{
    WriteFile(In("five.txt"), "12345");
    WriteFile(In("empty.txt"), "");
    WriteFile(In("held.txt"), "held");
    WriteSparse(In("huge.bin"), (4LL << 30) + 100, {{0, "head"}});
    ASSERT_TRUE(MakeFolder(In("folder")));
    // Beyond the 259 characters of the plain calls: the long form reaches it.
    std::string deep = dir.Path();
    // Each turn adds a separator and 25 characters, so the folder path ends at 300 to 325
    // characters.
    while (deep.size() < 300) {
        deep = JoinPath(deep, "a_rather_long_folder_name");
        ASSERT_TRUE(MakeFolder(deep)) << deep.size();
    }
    WriteFile(JoinPath(deep, "deep.txt"), "abc");
    // Opened only after its content is written, as it would shut out the writer too. It lives to
    // the end of the test, so the file is still held while the table is probed.
    ExclusiveOpen held(In("held.txt"));
    ASSERT_TRUE(held.Held());

    struct Case {
        std::string name;
        std::string path;
        std::int64_t size;
    };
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

TEST_F(SizeProbeWinTest, FileIdIsVolumeAndFileIndex)
{
    WriteFile(In("a.txt"), "a");
    WriteFile(In("b.txt"), "b");
    // CreateHardLinkW takes the new name first, then the existing file.
    ASSERT_TRUE(::CreateHardLinkW(PathOf(In("hard.txt")).c_str(), PathOf(In("a.txt")).c_str(), nullptr));
    // The files are one byte long each, so the size cannot tell a from b; only the id can.
    TFileId a, b, hard, otherCase;
    ASSERT_EQ(FileSizeByName(In("a.txt"), &a), 1);
    ASSERT_EQ(FileSizeByName(In("b.txt"), &b), 1);
    ASSERT_EQ(FileSizeByName(In("hard.txt"), &hard), 1);
    // Name lookup ignores case here, so A.TXT finds a.txt and must give the same id.
    ASSERT_EQ(FileSizeByName(In("A.TXT"), &otherCase), 1);
    EXPECT_EQ(a, hard);
    EXPECT_EQ(a, otherCase);
    EXPECT_NE(a, b);
}

}  // namespace
