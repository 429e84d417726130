#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/FolderHandle.h"
#include "system/FsResult.h"
#include "system/Paths.h"
#include "TestSupport.h"

namespace {

std::string Reason(int code)
{
    return std::system_category().message(code);
}

class FolderHandleTest : public ::testing::Test {
protected:
    TempDir dir;
};

// A disk or album folder is made one level at a time in the folder held;
// one already there is taken as it is.
TEST_F(FolderHandleTest, CreateMakesOneLevel)
{
    WriteFile(dir / "file", "x");
    ASSERT_EQ(::mkdir((dir / "old").c_str(), 0755), 0);
    WriteFile(dir / "old/keep.txt", "keep");
    ASSERT_EQ(::symlink("old", (dir / "link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    TFsResult why;
    const TFolderRef root = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(root) << why.error;

    struct Case {
        const char* name;
        const char* folder;
        int code;
        bool made;
        const char* error = nullptr;  // the system's reason for code unless given
    };
    const Case cases[] = {
        {"new folder", "new", 0, true},
        {"existing folder", "old", 0, false},
        {"below a missing folder", "no/such", ENOENT, false},
        {"below a file", "file/sub", ENOTDIR, false},
        {"name taken by a file", "file", EEXIST, false},
        // The copies would land in the folder it leads to, over its files.
        {"a link to a folder", "link", 0, false, kFolderIsLink},
        {"a link that leads nowhere", "dangling", 0, false, kFolderIsLink},
    };
    for (const auto& c : cases) {
        bool made = !c.made;
        TFsResult result;
        const TFolderRef folder = TFolderHandle::Create(*root, c.folder, &made, result);
        EXPECT_EQ(made, c.made) << c.name;
        const bool usable = c.code == 0 && !c.error;
        EXPECT_EQ(folder != nullptr, usable) << c.name;
        EXPECT_EQ(result.ok, usable) << c.name;
        EXPECT_EQ(result.code, c.code) << c.name;
        EXPECT_EQ(result.error, c.error ? c.error : c.code ? Reason(c.code) : "") << c.name;
    }
    EXPECT_EQ(ListTree(dir / "old"), std::vector<std::string>{"keep.txt"});
    EXPECT_TRUE(IsFolder(dir / "new"));
    EXPECT_EQ(ReadFile(dir / "old/keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(dir / "no"));
    EXPECT_EQ(ReadFile(dir / "file"), "x");
}

// A link or mount where a disk folder is to be would carry the copies off
// the file system the user chose.
TEST_F(FolderHandleTest, AFolderMadeInAHeldFolderStaysOnItsFileSystem)
{
    TFsResult why;
    const TFolderRef root = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(root) << why.error;
    ASSERT_EQ(::symlink("/proc", (dir / "Disk001").c_str()), 0);
    WriteFile(dir / "Disk002", "a file in the way");
    bool made = true;
    EXPECT_FALSE(TFolderHandle::Create(*root, "Disk001", &made, why));
    EXPECT_EQ(why.error, kFolderIsLink);
    // A mount there, where one can be made.
    ASSERT_EQ(::mkdir((dir / "Disk004").c_str(), 0755), 0);
    if (::mount("none", (dir / "Disk004").c_str(), "tmpfs", 0, "size=64k") == 0) {
        EXPECT_FALSE(TFolderHandle::Create(*root, "Disk004", &made, why));
        EXPECT_EQ(why.code, EXDEV) << why.error;
        ::umount((dir / "Disk004").c_str());
    }
    EXPECT_FALSE(TFolderHandle::Create(*root, "Disk002", &made, why));
    EXPECT_EQ(why.code, EEXIST) << why.error;
    const TFolderRef made3 = TFolderHandle::Create(*root, "Disk003", &made, why);
    ASSERT_TRUE(made3) << why.error;
    EXPECT_TRUE(made);
    EXPECT_TRUE(made3->StillInPlace().ok);
    ASSERT_EQ(::rename((dir / "Disk003").c_str(), (dir / "Moved").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "Disk003").c_str(), 0755), 0);
    EXPECT_FALSE(made3->StillInPlace().ok) << "another folder under its name";
}

}  // namespace
