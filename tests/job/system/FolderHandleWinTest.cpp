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
