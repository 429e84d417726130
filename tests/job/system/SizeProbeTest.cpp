/*
 * Runs FileSizeByName over real entries in a temporary folder: a readable regular file gives its
 * size, other things give -1, and the optional id tells files apart. Each test builds its own
 * files in the fixture's folder before it probes them. The permission check runs in a child
 * process, since giving up root cannot be undone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "system/SizeProbe.h"
#include "TestSupport.h"

namespace {

class FileSizeByNameTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(FileSizeByNameTest, MeasuresRegularFilesAndNothingElse)
{
    WriteFile(dir / "five.txt", "12345");
    WriteFile(dir / "empty.txt", "");
    // Sparse, so it takes little disk space. Cut to 32 bits, its size would come out as 100.
    WriteSparse(dir / "huge.bin", (4LL << 30) + 100, {{0, "head"}});
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    // No writer ever opens this FIFO, so a blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((dir / "five.txt").c_str(), (dir / "link.txt").c_str()), 0);
    // Paths beyond the old 259-character limit are ordinary on Linux.
    std::string deep = dir.Path();
    // Each turn adds 26 characters and makes that one level, as mkdir creates no missing parents.
    while (deep.size() < 300) {
        deep += "/a_rather_long_folder_name";
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    }
    WriteFile(deep + "/deep.txt", "abc");

    struct Case {
        std::string name;
        std::string path;
        std::int64_t size;
    };
    const Case cases[] = {
        {"five bytes", dir / "five.txt", 5},
        {"empty file", dir / "empty.txt", 0},
        {"over 4 GiB, all 64 bits", dir / "huge.bin", (4LL << 30) + 100},
        {"link to a file", dir / "link.txt", 5},
        {"path longer than 259", deep + "/deep.txt", 3},
        {"missing", dir / "missing.txt", -1},
        {"folder", dir / "folder", -1},
        {"FIFO, without waiting for a writer", dir / "fifo", -1},
        {"below a regular file", dir / "five.txt/x", -1},
        {"character device", "/dev/null", -1},
        {"empty path", "", -1},
        {"display name of the computer node", "Computer", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSizeByName(c.path), c.size) << c.name;
}

// The probe does not open the file, yet a file we may not read must still
// come out as -1. Root reads everything, so as root the check runs in a
// child that has become nobody.
TEST_F(FileSizeByNameTest, AFileWeMayNotReadIsNotMeasured)
{
    WriteFile(dir / "secret.txt", "12345");
    WriteFile(dir / "open.txt", "123");
    ASSERT_EQ(::chmod((dir / "open.txt").c_str(), 0644), 0);
    // Root keeps 0600, since the child as nobody is not the owner; an ordinary user owns the file,
    // so only 0000 refuses him.
    ASSERT_EQ(::chmod((dir / "secret.txt").c_str(), ::geteuid() == 0 ? 0600 : 0000), 0);
    const auto probe = [&] {
        // The group goes first: without root's uid, the gid could no longer be changed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const bool right = FileSizeByName(dir / "secret.txt") == -1 && FileSizeByName(dir / "open.txt") == 3;
        ::_exit(right ? 0 : 1);
    };
    EXPECT_EXIT(probe(), ::testing::ExitedWithCode(0), "");
}

TEST_F(FileSizeByNameTest, TellsWhichFileWasMeasured)
{
    WriteFile(dir / "a.txt", "a");
    WriteFile(dir / "b.txt", "b");
    // A second name for the same inode, so its id must equal a's.
    ASSERT_EQ(::link((dir / "a.txt").c_str(), (dir / "hard.txt").c_str()), 0);
    TFileId a, b, hard;
    ASSERT_EQ(FileSizeByName(dir / "a.txt", &a), 1);
    ASSERT_EQ(FileSizeByName(dir / "b.txt", &b), 1);
    ASSERT_EQ(FileSizeByName(dir / "hard.txt", &hard), 1);
    EXPECT_EQ(a, hard);
    EXPECT_NE(a, b);

    // Preset to values that a failed probe must leave alone.
    TFileId untouched{7, 9};
    EXPECT_EQ(FileSizeByName(dir / "missing", &untouched), -1);
    EXPECT_EQ(untouched, (TFileId{7, 9}));
}

}  // namespace
