// A source reached through a link or a second mount of its file system is
// still the file it is: no copy may replace it, however its path is spelt.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CopyJob.h"
#include "system/FileKey.h"
#include "TestSupport.h"

namespace {

// ---- Where a path lies in its file system ------------------------------------------

const char* const kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:53 / /media/stick rw,nosuid - fuseblk /dev/loop0 rw,user_id=0\n"
    "41 22 0:53 / /home/u/Stick\\040Copy rw - fuseblk /dev/loop0 rw,user_id=0\n"
    "42 22 0:53 /Disk001 /srv/disk rw - fuseblk /dev/loop0 rw,user_id=0\n"
    "43 22 0:60 / /media/stick rw - tmpfs tmpfs rw\n"
    "44 22 8:1 /home /mnt/home-again rw - ext4 /dev/sda1 rw\n";

TEST(FileKeys, APathIsItsFileSystemAndThePathInsideIt)
{
    const auto mounts = TFileKeys::ParseMountTable(kTable);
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
    EXPECT_NE(keys.OfName(dir / "folder", "A.MP3"), key) << "case counts where the destination keeps it";
    TNameRules ignoringCase;
    ignoringCase.IgnoresCase = true;
    TFileKeys caseless{ignoringCase};
    EXPECT_EQ(caseless.OfName(dir / "folder", "A.MP3"), caseless.OfName(dir / "real", "a.mp3"));
}

// ---- On a stick: the waiting copy of an earlier run, selected again ------------------

// A second mount of a folder for as long as it lives.
class BindMount {
public:
    BindMount(const std::string& from, const std::string& to) : m_to(to)
    {
        m_mounted = ::mkdir(to.c_str(), 0755) == 0 && ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount()
    {
        if (m_mounted && ::umount2(m_to.c_str(), 0) != 0)
            ::umount2(m_to.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

private:
    std::string m_to;
    bool m_mounted = false;
};

enum class Way { LinkToFile, LinkToFolder, BindMountOtherCase, BindMountOfFolder };

struct WayCase {
    Way way;
    const char* name;
};
const WayCase kWays[] = {
    {Way::LinkToFile, "a link to the file"},
    {Way::LinkToFolder, "a link to its folder"},
    {Way::BindMountOtherCase, "a bind mount of the stick, the name in other case"},
    {Way::BindMountOfFolder, "a bind mount of its folder"},
};

// exFAT: its names ignore case and exfat-fuse's inode numbers are not
// stable, so neither the path as given nor device and inode tell that the
// source Disk001/001_A.mp3 is where the copy of src/a.mp3, drawn first, goes.
TEST(SourceKeyMedia, NeverReplacesASourceReachedAnotherWay)
{
    for (const auto& c : kWays) {
        // A medium each: exfat-fuse may not survive a replaced source.
        std::string why;
        const auto medium = TestMedium::Mount(TestMedium::Exfat, 16, why);
        if (!medium)
            GTEST_SKIP() << why;
        std::set<std::string> outcomes;
        for (std::uint64_t seed = 1; seed <= 12 && outcomes.size() < 2; ++seed) {
            std::filesystem::remove_all(*medium / "Disk001");
            std::filesystem::remove_all(*medium / "src");
            ASSERT_EQ(::mkdir((*medium / "Disk001").c_str(), 0755), 0);
            ASSERT_EQ(::mkdir((*medium / "src").c_str(), 0755), 0);
            const std::string waiting = *medium / "Disk001/001_A.mp3";
            WriteFile(waiting, PatternBytes(3000, 5));
            const std::string other = *medium / "src/a.mp3";
            WriteFile(other, PatternBytes(2000, 6));

            TempDir elsewhere;
            std::unique_ptr<BindMount> bind;
            std::string selected;
            switch (c.way) {
            case Way::LinkToFile:
                selected = elsewhere / "track.mp3";
                std::filesystem::create_symlink(PathOf(waiting), PathOf(selected));
                break;
            case Way::LinkToFolder:
                std::filesystem::create_directory_symlink(PathOf(*medium / "Disk001"), PathOf(elsewhere / "d"));
                selected = elsewhere / "d/001_A.mp3";
                break;
            case Way::BindMountOtherCase:
                bind = std::make_unique<BindMount>(medium->Path(), elsewhere / "stick");
                selected = elsewhere / "stick/disk001/001_a.MP3";
                break;
            case Way::BindMountOfFolder:
                bind = std::make_unique<BindMount>(*medium / "Disk001", elsewhere / "disk");
                selected = elsewhere / "disk/001_A.mp3";
                break;
            }
            if (bind && !bind->Mounted())
                GTEST_SKIP() << "a bind mount needs root";

            RecordingHost host(SelectedEntries({other, selected}));
            TJobSettings settings{medium->Path(), 2, false, 5};
            TCopyJob job;
            job.SetSeed(seed);
            job.Run(settings, host, host);
            bind.reset();

            const bool kept = ReadFile(waiting) == PatternBytes(3000, 5);
            EXPECT_TRUE(kept) << c.name << ", seed " << seed << ": a source was replaced";
            if (!kept)
                break;
            if (job.LastRun().Failed == 0) {
                outcomes.insert("waiting first");
            } else {
                outcomes.insert("a.mp3 first");
                EXPECT_EQ(host.Warnings(),
                          std::vector<std::string>{"1 File(s) konnten nicht kopiert werden.\n" + medium->Path()
                                                   + "/Disk001/001_a.mp3: Ziel ist eine der Quelldateien"})
                    << c.name;
            }
            EXPECT_EQ(LeftoverTemps(medium->Path()), std::vector<std::string>{}) << c.name;
        }
        EXPECT_EQ(outcomes.size(), 2u) << c.name << ": the seeds did not reach both draw orders";
    }
}

}  // namespace
