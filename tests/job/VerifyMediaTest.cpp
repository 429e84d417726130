// The read-back on media that lie, mounted through FUSE by faulty_medium.py:
// one that keeps only the first bytes written and acknowledges the rest, one
// that changes a byte of one file whenever it is read, and an honest one;
// and on tmpfs and ext4. Needs root, /dev/fuse and python3-fusepy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "CopyJobFixture.h"
#include "FaultyMedium.h"
#include "system/MediumRead.h"

namespace {

constexpr std::int64_t kMiB = 1 << 20;

// What command writes to stdout and stderr.
std::string OutputOf(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

class VerifyMediaTest : public CopyJobTest {
protected:
    // Ten songs of 1 MiB, one of them x.mp3, copied to dest; a 64 MB medium.
    void CopyTen(const std::string& destination, int workers)
    {
        // Real bytes, not the fixture's sparse files: every lost block shows.
        for (int i = 0; i < 10; ++i) {
            const std::string path = Source(i < 9 ? "song" + std::to_string(i) + ".mp3" : "x.mp3");
            WriteFile(path, PatternBytes(kMiB, 300 + static_cast<std::uint32_t>(i)));
            host.entries.push_back(TSourceEntry{path, true});
        }
        settings.DestinationPath = destination;
        settings.MediumIndex = kMb64;
        job.SetSeed(11);
        job.SetCopyWorkers(workers);
        job.Run(settings, host, host);
    }
    std::string Warning() const
    {
        const Calls warnings = host.Warnings();
        return warnings.empty() ? std::string() : warnings[0];
    }
    bool ReadBack() const
    {
        return std::find(host.calls.begin(), host.calls.end(), "ShowStatus(Prüfe die Kopien)") != host.calls.end();
    }
};

const std::string kHoldsLess = "Das Medium fasst vermutlich weniger, als es angibt";

TEST_F(VerifyMediaTest, HonestMediumNoFalseAlarm)
{
    std::string why;
    const auto medium = FaultyMedium::Mount({}, why);
    if (!medium)
        GTEST_SKIP() << why;
    CopyTen(medium->Path(), 0);
    EXPECT_TRUE(ReadBack());
    EXPECT_EQ(job.LastRun().Copied, 10);
    EXPECT_EQ(job.LastRun().Failed, 0);
    EXPECT_EQ(Warning(), "");
    // The driver answers every read itself: read from the medium.
    EXPECT_EQ(host.calls.end()[-3], "ShowResult(10 Files, 1 Disk, 10 MB kopiert)");
    EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)");
}

// A stick that keeps 3 MiB and acknowledges the rest. Copied one after the
// other, the first three copies are whole and the other seven lost.
TEST_F(VerifyMediaTest, CounterfeitMediumIsCaught)
{
    std::string why;
    const auto medium = FaultyMedium::Mount({"--lose-after", std::to_string(3 * kMiB)}, why);
    if (!medium)
        GTEST_SKIP() << why;
    CopyTen(medium->Path(), 1);
    EXPECT_EQ(job.LastRun().Copied, 3);
    EXPECT_EQ(job.LastRun().Failed, 7);
    EXPECT_EQ(job.LastRun().Differing, 7);
    EXPECT_EQ(job.LastRun().DataLostAfter, 3 * kMiB);
    const std::string warning = Warning();
    EXPECT_EQ(warning.rfind("7 File(s) konnten nicht kopiert werden.\n" + medium->Path() + "/Disk001/004_", 0), 0u)
        << warning;
    EXPECT_NE(warning.find(": Inhalt auf dem Medium weicht ab\n" + kHoldsLess + ": nach etwa 3,0 MB"),
              std::string::npos)
        << warning;
    EXPECT_EQ(host.LastStatus(), "Fertig mit Fehlern");
    EXPECT_EQ(ListTree(medium->Path()).size(), 11u);  // every copy left in place
}

TEST_F(VerifyMediaTest, CounterfeitMediumIsCaughtWithSeveralWorkers)
{
    std::string why;
    const auto medium = FaultyMedium::Mount({"--lose-after", std::to_string(3 * kMiB)}, why);
    if (!medium)
        GTEST_SKIP() << why;
    CopyTen(medium->Path(), 4);
    // Copies made at the same time share the 3 MiB; at most three are whole.
    EXPECT_LE(job.LastRun().Copied, 3);
    EXPECT_EQ(job.LastRun().Copied + job.LastRun().Failed, 10);
    EXPECT_NE(Warning().find(kHoldsLess), std::string::npos) << Warning();
}

// Without the cache drop before the read-back, the counterfeit passes: the
// system still holds the pages written and hands them out. This is what the
// drop is for.
TEST_F(VerifyMediaTest, ReadBackFromTheCacheWouldMissTheCounterfeit)
{
    std::string why;
    const auto medium = FaultyMedium::Mount({"--lose-after", std::to_string(3 * kMiB)}, why);
    if (!medium)
        GTEST_SKIP() << why;
    InjectReadBackFromCache(true);
    CopyTen(medium->Path(), 1);
    InjectReadBackFromCache(false);
    EXPECT_TRUE(ReadBack());
    EXPECT_EQ(job.LastRun().Failed, 0);
    EXPECT_EQ(Warning(), "");
    EXPECT_TRUE(job.LastRun().ComparedWithCache);
}

TEST_F(VerifyMediaTest, ByteFlippedOnReadFailsThatCopyOnly)
{
    std::string why;
    const auto medium = FaultyMedium::Mount({"--flip", "_x.mp3"}, why);
    if (!medium)
        GTEST_SKIP() << why;
    CopyTen(medium->Path(), 0);
    EXPECT_EQ(job.LastRun().Copied, 9);
    EXPECT_EQ(job.LastRun().Failed, 1);
    std::string flipped;
    for (const std::string& entry : ListTree(medium->Path()))
        if (entry.ends_with("_x.mp3"))
            flipped = medium->Path() + "/" + entry;
    ASSERT_FALSE(flipped.empty());
    EXPECT_EQ(Warning(), "1 File(s) konnten nicht kopiert werden.\n" + flipped + ": Inhalt auf dem Medium weicht ab");
    EXPECT_EQ(host.LastStatus(), "Fertig mit Fehlern");
}

TEST_F(VerifyMediaTest, KernelMediaPass)
{
    for (const auto kind : {TestMedium::Tmpfs, TestMedium::Ext4}) {
        std::string why;
        const auto medium = TestMedium::Mount(kind, 64, why);
        if (!medium) {
            std::printf("note: %s left out: %s\n", TestMedium::Name(kind), why.c_str());
            continue;
        }
        for (int workers : {1, 0}) {
            host = RecordingHost();
            const std::string destination = medium->Path() + "/run" + std::to_string(workers);
            fs::create_directory(PathOf(destination));
            CopyTen(destination, workers);
            EXPECT_TRUE(ReadBack()) << TestMedium::Name(kind);
            EXPECT_EQ(job.LastRun().Failed, 0) << TestMedium::Name(kind);
            EXPECT_EQ(Warning(), "") << TestMedium::Name(kind);
            EXPECT_EQ(host.calls.end()[-3], "ShowResult(10 Files, 1 Disk, 10 MB kopiert)") << TestMedium::Name(kind);
            EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)") << TestMedium::Name(kind);
        }
    }
}

// vantrel-drive as the user runs it on the counterfeit stick: the failures by
// default, and with --no-verify the old "copied 10, failed 0".
TEST_F(VerifyMediaTest, DriverVerifiesUnlessTold)
{
    for (const bool verify : {true, false}) {
        std::string why;
        const auto medium = FaultyMedium::Mount({"--lose-after", std::to_string(3 * kMiB)}, why);
        if (!medium)
            GTEST_SKIP() << why;
        std::string list;
        for (int i = 0; i < 10; ++i) {
            const std::string path = src / ("d" + std::to_string(i) + ".mp3");
            WriteFile(path, PatternBytes(kMiB, 500 + i));
            list += " '" + path + "'";
        }
        const std::string output =
            OutputOf(std::string(VANTREL_DRIVE) + " --dest '" + medium->Path() + "' --medium 3 --seed 1 --workers 1"
                     + (verify ? "" : " --no-verify") + list);
        if (verify) {
            EXPECT_NE(output.find("Status: Prüfe die Kopien\n"), std::string::npos) << output;
            EXPECT_NE(output.find(kHoldsLess), std::string::npos) << output;
            EXPECT_NE(output.find("copied 3, deselected 0, failed 7, disks 1\n"), std::string::npos) << output;
        } else {
            EXPECT_EQ(output.find("Prüfe die Kopien"), std::string::npos) << output;
            EXPECT_NE(output.find("copied 10, deselected 0, failed 0, disks 1\n"), std::string::npos) << output;
        }
    }
}

}  // namespace

namespace {

// The image file behind the loop device a mount point's file system is on.
std::string BackingImageOf(const std::string& mountPoint)
{
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field, type, source;
        fields >> id >> parent >> device >> root >> point;
        if (point != mountPoint)
            continue;
        while (fields >> field && field != "-") {}
        fields >> type >> source;
        if (source.rfind("/dev/loop", 0) != 0)
            return {};
        std::ifstream backing("/sys/block/" + source.substr(5) + "/loop/backing_file");
        std::string image;
        std::getline(backing, image);
        return image;
    }
    return {};
}

// exfat-fuse reads the device through the system's cache of the device, not
// of the file: a copy changed on the device behind it (here in its image)
// is seen only once that cache is dropped as well.
TEST_F(VerifyMediaTest, ChangeOnTheDeviceUnderExfatFuseIsSeen)
{
    std::string why;
    const auto medium = TestMedium::Mount(TestMedium::Exfat, 32, why);
    if (!medium)
        GTEST_SKIP() << why;
    const std::string image = BackingImageOf(medium->Path());
    ASSERT_FALSE(image.empty());
    const std::string song = PatternBytes(kMiB, 77);
    const std::string path = Source("one.mp3");
    WriteFile(path, song);

    class Damaging : public RecordingHost {
    public:
        using RecordingHost::RecordingHost;
        void ShowStatus(const TJobText& text) override
        {
            RecordingHost::ShowStatus(text);
            if (text.Text() != "Prüfe die Kopien")
                return;
            // The copy's bytes in the image, found by their content; one byte
            // of them changed on the "device".
            std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
            const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const std::size_t at = all.find(needle);
            ASSERT_NE(at, std::string::npos);
            file.seekp(static_cast<std::streamoff>(at + 100));
            file.put(static_cast<char>(all[at + 100] ^ 0x5A));
            file.flush();
        }
        std::string image;
        std::string needle;
    } damaging(SelectedEntries({path}));
    damaging.image = image;
    damaging.needle = song.substr(0, 4096);
    settings.DestinationPath = medium->Path();
    settings.MediumIndex = kMb32;
    job.Run(settings, damaging, damaging);
    EXPECT_EQ(job.LastRun().Failed, 1);
    const Calls warnings = damaging.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("001_one.mp3: Inhalt auf dem Medium weicht ab"), std::string::npos) << warnings[0];
}

// Who runs vantrel-drive onto a stick that root mounted for a user, as a
// desktop does.
enum class Runner {
    Root,
    User,         // may not read the stick's device
    UserOfDisks,  // in the group that may read block devices
};

struct DeviceCase {
    const char* name;
    TestMedium::Kind kind;
    Runner runner;
    bool caught;  // false: the result says the copies were not read from the medium
};
const DeviceCase kDeviceCases[] = {
    {"exFAT as root", TestMedium::Exfat, Runner::Root, true},
    {"FAT32 as root", TestMedium::Fat32, Runner::Root, true},
    {"NTFS as root", TestMedium::Ntfs, Runner::Root, true},
    {"exFAT as a user", TestMedium::Exfat, Runner::User, false},
    {"FAT32 as a user", TestMedium::Fat32, Runner::User, false},
    {"NTFS as a user", TestMedium::Ntfs, Runner::User, false},
    {"exFAT as a user who may read the device", TestMedium::Exfat, Runner::UserOfDisks, true},
    {"NTFS as a user who may read the device", TestMedium::Ntfs, Runner::UserOfDisks, true},
    // The mount table does not name fusefat's device, and root's driver
    // does not show its files to a user.
    {"FAT32 as a user who may read the device", TestMedium::Fat32, Runner::UserOfDisks, false},
};

const std::string kFromCache = "; verglichen mit dem Zwischenspeicher des Systems, nicht vom Medium gelesen\n";

// A stick whose raw device inverts a byte of flip.mp3's copy whenever the
// copy is read from the device (faulty_medium.py --device under a loop
// device), under each FUSE driver: where the read-back claims to read the
// medium, it catches the byte; where it cannot reach the medium, the run
// ends "Fertig" and its result says so.
TEST_F(VerifyMediaTest, ByteFlippedOnTheDeviceUnderEachDriver)
{
    const passwd* const user = ::getpwnam("nobody");
    const group* const disks = ::getgrnam("disk");
    // The driver is copied where the user can run it, beside the sources,
    // which anyone may read.
    const fs::perms anyone = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
        | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(PathOf(src.Path()), anyone);
    const std::string drive = src / "vantrel-drive";
    fs::copy_file(PathOf(VANTREL_DRIVE), PathOf(drive));
    fs::permissions(PathOf(drive), anyone);
    std::string sources;
    for (const auto& [name, content] : {std::pair<std::string, std::string>{"flip.mp3", "FLIP" + PatternBytes(kMiB, 1)},
                                        {"a.mp3", PatternBytes(kMiB, 2)},
                                        {"b.mp3", PatternBytes(kMiB, 3)}}) {
        WriteFile(Source(name), content);
        fs::permissions(PathOf(Source(name)), anyone);
        sources += " '" + Source(name) + "'";
    }
    for (const DeviceCase& c : kDeviceCases) {
        SCOPED_TRACE(c.name);
        if (c.runner != Runner::Root && (!user || (c.runner == Runner::UserOfDisks && !disks))) {
            std::printf("note: \"%s\" left out: no user nobody or group disk\n", c.name);
            continue;
        }
        std::string why;
        const auto device = FaultyMedium::Mount({"--device", std::to_string(64 * kMiB), "--flip", "FLIP"}, why);
        if (!device)
            GTEST_SKIP() << why;
        const int owner = c.runner == Runner::Root ? -1 : static_cast<int>(user->pw_uid);
        const auto medium = TestMedium::MountOn(device->Path() + "/device", c.kind, why, owner);
        if (!medium)
            GTEST_SKIP() << why;
        std::string as;
        if (c.runner != Runner::Root) {
            as = "setpriv --reuid=" + std::to_string(user->pw_uid) + " --regid=" + std::to_string(user->pw_gid)
                + (c.runner == Runner::UserOfDisks ? " --groups=" + std::to_string(disks->gr_gid)
                                                   : std::string(" --clear-groups"))
                + " ";
        }
        const std::string output =
            OutputOf(as + "'" + drive + "' --dest '" + medium->Path() + "' --medium 2 --seed 1" + sources);
        if (c.caught) {
            EXPECT_NE(output.find("Warnung: 1 File(s) konnten nicht kopiert werden.\\n" + medium->Path()
                                  + "/Disk001/003_flip.mp3: Inhalt auf dem Medium weicht ab\n"),
                      std::string::npos)
                << output;
            EXPECT_NE(output.find("copied 2, deselected 0, failed 1, disks 1\n"), std::string::npos) << output;
            EXPECT_EQ(output.find(kFromCache), std::string::npos) << output;
        } else {
            EXPECT_NE(output.find("Result: 3 Files, 1 Disk, 3 MB kopiert" + kFromCache), std::string::npos) << output;
            EXPECT_NE(output.find("Status: Fertig\n"), std::string::npos) << output;
            EXPECT_NE(output.find("copied 3, deselected 0, failed 0, disks 1\n"), std::string::npos) << output;
        }
    }
}

}  // namespace
