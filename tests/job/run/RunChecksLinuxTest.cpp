// What Ersetzen removes where links stand in the place of disk and album
// folders: nothing below them, and not the links either.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "run/RunChecks.h"
#include "system/FolderHandle.h"

namespace {

TEST(RunChecksLinuxTest, LinksInThePlaceOfDiskAndAlbumFoldersAreNeverFollowed)
{
    TempDir elsewhere, dest;
    for (const char* name : {"Music/001_song.mp3", "Album/001_song.mp3"}) {
        fs::create_directories(PathOf(elsewhere / name).parent_path());
        WriteFile(elsewhere / name, "not the run's");
    }
    // Each link has a name that a real disk folder, album folder or copy could have, so only its
    // being a link can keep it out. Disk002 is a real folder with one real copy, which shows that
    // the search does reach the place where two of the links stand.
    fs::create_directories(PathOf(dest / "Disk002"));
    WriteFile(dest / "Disk002/001_copy.mp3", "the run's");
    fs::create_directory_symlink(PathOf(elsewhere / "Music"), PathOf(dest / "Disk001"));
    fs::create_directory_symlink(PathOf(elsewhere / "Album"), PathOf(dest / "Disk002/Album001"));
    fs::create_symlink(PathOf(elsewhere / "Music/001_song.mp3"), PathOf(dest / "Disk002/002_link.mp3"));
    TFsResult why;
    const TFolderRef held = TFolderHandle::Open(dest.Path(), why);
    ASSERT_TRUE(held) << why.error;

    // Following the links would give 4 files: the real copy, one song behind Disk001, one behind
    // Album001, and 002_link.mp3.
    const TEarlierCopies earlier = FindEarlierCopies(*held, 1);
    EXPECT_EQ(earlier.Files, 1);
    EXPECT_EQ(earlier.Copies, 1);
    const std::atomic<bool> stop{false};
    const TRemoval removal = RemoveEarlierCopies(*held, stop);
    EXPECT_EQ(removal.Removed, 1);
    EXPECT_EQ(removal.Failed, "");
    EXPECT_EQ(ListTree(elsewhere.Path()),
              (std::vector<std::string>{"Album/", "Album/001_song.mp3", "Music/", "Music/001_song.mp3"}));
    // is_symlink looks at the link itself, where exists would follow it and report on the target.
    EXPECT_TRUE(fs::is_symlink(PathOf(dest / "Disk001")));
    EXPECT_TRUE(fs::is_symlink(PathOf(dest / "Disk002/Album001")));
    EXPECT_TRUE(fs::is_symlink(PathOf(dest / "Disk002/002_link.mp3")));
    EXPECT_FALSE(fs::exists(PathOf(dest / "Disk002/001_copy.mp3")));
}

}  // namespace
