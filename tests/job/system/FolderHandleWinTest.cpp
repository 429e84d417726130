// Folders held on Windows: made one level at a time with the system's
// reason, and the hidden staging folder that goes with its last reference.
#include <gtest/gtest.h>

#include <windows.h>

#include "system/FolderHandle.h"
#include "system/FsResult.h"
#include "system/Leftovers.h"
#include "system/Paths.h"
#include "system/Win32Text.h"
#include "TestSupport.h"
#include "TestSupportWin.h"

namespace {

class FolderHandleWinTest : public WindowsFolderTest {};

TEST_F(FolderHandleWinTest, FoldersAreMadeOneLevelWithTheSystemsReason)
{
    TFsResult why;
    const TFolderRef root = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(root) << why.error;
    bool made = false;
    EXPECT_TRUE(TFolderHandle::Create(*root, "one", &made, why)) << why.error;
    EXPECT_TRUE(made);
    EXPECT_TRUE(TFolderHandle::Create(*root, "one", &made, why)) << "an existing folder is success";
    EXPECT_FALSE(made);
    EXPECT_FALSE(TFolderHandle::Create(*root, JoinPath("missing", "two"), &made, why));
    EXPECT_EQ(why.code, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(why.error, SystemErrorText(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(why.error.empty());
    EXPECT_FALSE(IsFolder(In("missing")));
    WriteFile(In("file"), "x");
    EXPECT_FALSE(TFolderHandle::Create(*root, "file", &made, why));
    EXPECT_EQ(why.code, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFile(In("file")), "x");
}

// A disk or album folder that is a link is never followed: the copies would
// land in the folder it leads to, over its files.
TEST_F(FolderHandleWinTest, AFolderThatIsALinkIsNotUsed)
{
    TFsResult why;
    const TFolderRef root = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(root) << why.error;
    ASSERT_TRUE(TFolderHandle::Create(*root, "elsewhere", nullptr, why)) << why.error;
    // Wine says it made the link and makes none, nor any other reparse point.
    const bool made =
        ::CreateSymbolicLinkW(WidePath(In("Disk001")).c_str(), WidePath(In("elsewhere")).c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = ::GetFileAttributesW(WidePath(In("Disk001")).c_str());
    const bool linked =
        made && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!linked)
        GTEST_SKIP()
            << "no link to a folder can be made here (developer mode or the right to make links is off, or Wine)";
    bool madeNow = true;
    EXPECT_FALSE(TFolderHandle::Create(*root, "Disk001", &madeNow, why));
    EXPECT_FALSE(madeNow);
    EXPECT_EQ(why.error, kFolderIsLink);
    EXPECT_TRUE(TFolderHandle::Create(*root, "elsewhere", &madeNow, why)) << why.error;
}

// Where the copies wait for their turn on FAT and exFAT: a hidden folder of
// a temporary name, gone with its last reference.
TEST_F(FolderHandleWinTest, StagingFolderIsHiddenAndRemovedAtTheEnd)
{
    TFsResult why;
    const TFolderRef root = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(root) << why.error;
    TFolderRef staging = TFolderHandle::CreateStaging(root, why);
    ASSERT_TRUE(staging) << why.error;
    const std::string path = staging->Path();
    EXPECT_TRUE(IsTempName(FileNameOf(path))) << path;
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(staging->StillInPlace().ok);
    staging.reset();
    EXPECT_FALSE(IsFolder(path));
    EXPECT_EQ(ListTree(dir.Path()), std::vector<std::string>{});
}

}  // namespace
