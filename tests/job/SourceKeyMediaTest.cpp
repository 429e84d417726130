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
#include "TestSupport.h"

namespace {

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
