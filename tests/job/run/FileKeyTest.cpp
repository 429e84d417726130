// Where a path lies in its file system, and the file a link leads to: the
// keys by which a run knows a source however its path is spelt.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "run/FileKey.h"
#include "system/Volume.h"
#include "TestSupport.h"

namespace {

const char* const kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:53 / /media/stick rw,nosuid - fuseblk /dev/loop0 rw,user_id=0\n"
    "41 22 0:53 / /home/u/Stick\\040Copy rw - fuseblk /dev/loop0 rw,user_id=0\n"
    "42 22 0:53 /Disk001 /srv/disk rw - fuseblk /dev/loop0 rw,user_id=0\n"
    "43 22 0:60 / /media/stick rw - tmpfs tmpfs rw\n"
    "44 22 8:1 /home /mnt/home-again rw - ext4 /dev/sda1 rw\n";

TEST(FileKeys, APathIsItsFileSystemAndThePathInsideIt)
{
    const auto mounts = ParseMountTable(kTable);
    ASSERT_EQ(mounts.size(), 6u);
    EXPECT_EQ(mounts[2].MountPoint, "/home/u/Stick Copy");
    struct Case {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"/etc/fstab", "8:1:/etc/fstab"},
        {"/home/u/Stick Copy/Disk001/001_A.mp3", "0:53:/Disk001/001_A.mp3"},  // a bind mount of the whole stick
        {"/srv/disk/001_A.mp3", "0:53:/Disk001/001_A.mp3"},                   // a bind mount of one folder
        {"/srv/disk", "0:53:/Disk001"},
        {"/media/stick/x", "0:60:/x"},                     // the later mount on one mount point hides the earlier
        {"/media/sticky/x", "8:1:/media/sticky/x"},        // a mount point is a whole name, not a prefix
        {"/mnt/home-again/u/a.mp3", "8:1:/home/u/a.mp3"},  // a bind mount on the same disk
        {"/home/u/a.mp3", "8:1:/home/u/a.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFileKeys::InFileSystem(mounts, c.path), c.key) << c.path;
    EXPECT_EQ(TFileKeys::InFileSystem({}, "/a/b"), "/a/b") << "without a mount table the path stands for itself";
}

TEST(FileKeys, ALinkAndItsFolderLeadToTheFileItself)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
    WriteFile(dir / "real/a.mp3", "a");
    std::filesystem::create_symlink(dir / "real/a.mp3", PathOf(dir / "link.mp3"));
    std::filesystem::create_directory_symlink(dir / "real", PathOf(dir / "folder"));
    TFileKeys keys{TNameRules{}};
    const std::string key = keys.OfFile(dir / "real/a.mp3", TFileKeys::LinkTarget(dir / "real/a.mp3"));
    EXPECT_EQ(TFileKeys::LinkTarget(dir / "real/a.mp3"), "") << "a file that is no link is not resolved";
    EXPECT_EQ(keys.OfFile(dir / "link.mp3", TFileKeys::LinkTarget(dir / "link.mp3")), key);
    EXPECT_EQ(keys.OfFile(dir / "folder/a.mp3", TFileKeys::LinkTarget(dir / "folder/a.mp3")), key);
    EXPECT_EQ(keys.OfName(dir / "folder", "a.mp3"), key) << "a name not yet there, in a linked folder";
    // A folder the caller has resolved already (a walk's) is taken as given;
    // a link's own target still decides.
    const std::string real = CanonicalFolder(dir / "real");
    EXPECT_EQ(keys.OfFile(dir / "folder/a.mp3", "", real), key);
    EXPECT_EQ(keys.OfFile("/gone/a.mp3", "", real), key) << "the path's folder is not looked at";
    EXPECT_EQ(keys.OfFile(dir / "link.mp3", TFileKeys::LinkTarget(dir / "link.mp3"), dir.Path()), key);
    EXPECT_NE(keys.OfName(dir / "folder", "A.MP3"), key) << "case counts where the destination keeps it";
    TNameRules ignoringCase;
    ignoringCase.IgnoresCase = true;
    TFileKeys caseless{ignoringCase};
    EXPECT_EQ(caseless.OfName(dir / "folder", "A.MP3"), caseless.OfName(dir / "real", "a.mp3"));
}

}  // namespace
