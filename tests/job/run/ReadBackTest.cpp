// The read-back after the flush, the same on every platform: what a copy that
// changed on the medium does to the run, the "holds less" warning and a stop
// while the copies are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "CopyJobFixture.h"
#include "system/MediumRead.h"
#include "system/Paths.h"

namespace {

// Runs what a test does to the medium at the moment the job starts reading
// the copies back: after the flush, as a medium that lost or changed data.
class ReadBackHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void ShowStatus(const TJobText& text) override
    {
        RecordingHost::ShowStatus(text);
        if (text.Text() == "Prüfe die Kopien" && atReadBack)
            atReadBack();
    }
    void SetProgressPosition(std::int32_t position) override
    {
        RecordingHost::SetProgressPosition(position);
        if (atProgress)
            atProgress(position);
    }
    std::function<void()> atReadBack;
    std::function<void(std::int32_t)> atProgress;
};

class VerifyTest : public CopyJobTest {
protected:
    // count sources of size bytes each, copied in one disk folder of a 64 MB
    // medium; returns the copies in the order of their numbers.
    std::vector<std::string> RunWith(ReadBackHost& readBackHost, int count, std::int64_t size)
    {
        MakeSelectedSources(readBackHost, count, size, "song", ".mp3");
        settings.DestinationPath = dest.Path();
        settings.MediumIndex = kMb64;
        job.SetSeed(5);
        job.Run(settings, readBackHost, readBackHost);
        return CopiesInOrder();
    }
    std::vector<std::string> CopiesInOrder() const
    {
        std::vector<std::string> copies;
        for (const std::string& entry : ListTree(dest.Path()))
            if (entry.back() != '/')
                copies.push_back(dest / entry);
        std::sort(copies.begin(), copies.end());
        return copies;
    }
    std::optional<std::string> Warning(const RecordingHost& h) const
    {
        const Calls warnings = h.Warnings();
        if (warnings.empty())
            return std::nullopt;
        EXPECT_EQ(warnings.size(), 1u);
        return warnings[0];
    }
};

// root/relative as the job names it, with the platform's separator.
std::string JobPathOf(const std::string& root, const std::string& relative)
{
    std::string path = root;
    std::size_t begin = 0;
    for (std::size_t slash; (slash = relative.find('/', begin)) != std::string::npos; begin = slash + 1)
        path = JoinPath(path, relative.substr(begin, slash - begin));
    return JoinPath(path, relative.substr(begin));
}

bool Called(const RecordingHost& h, const std::string& call)
{
    return std::find(h.calls.begin(), h.calls.end(), call) != h.calls.end();
}

TEST_F(VerifyTest, OffSkipsTheReadBack)
{
    host.entries = SelectedEntries({MakeSource("a.mp3", 100), MakeSource("b.mp3", 200)});
    settings.Verify = false;
    Run(kMb32);
    const Calls tail(host.calls.end() - 5, host.calls.end());
    EXPECT_EQ(tail,
              (Calls{"ShowStatus(Schreibe auf das Medium)", "RepaintWindow",
                     "ShowResult(2 Files, 1 Disk, 0 MB kopiert)", "ShowStatus(Fertig)", "EnableCopy(true)"}));
    EXPECT_FALSE(Called(host, "ShowStatus(Prüfe die Kopien)"));
    EXPECT_EQ(job.LastRun().Copied, 2);
}

// Where the read-back gets only what the system holds of the copies, nothing
// it finds is wrong, yet the result says the copies were not read from the
// medium.
TEST_F(VerifyTest, ReadBackFromTheSystemsCacheSaysSo)
{
    host.entries = SelectedEntries({MakeSource("a.mp3", 100), MakeSource("b.mp3", 200)});
    InjectReadBackFromCache(true);
    Run(kMb32);
    InjectReadBackFromCache(false);
    EXPECT_TRUE(Called(host, "ShowStatus(Prüfe die Kopien)"));
    EXPECT_TRUE(job.LastRun().ComparedWithCache);
    const Calls tail(host.calls.end() - 3, host.calls.end());
    EXPECT_EQ(tail,
              (Calls{"ShowResult(2 Files, 1 Disk, 0 MB kopiert; verglichen mit dem Zwischenspeicher des Systems, "
                     "nicht vom Medium gelesen)",
                     "ShowStatus(Fertig)", "EnableCopy(true)"}));
}

// A copy the medium gives back otherwise fails, is named, and stays where it is.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& copy)> damage;
    bool leftInPlace;
    bool sameContentReason;  // "Inhalt auf dem Medium weicht ab", not the system's reason for a failed read
};
const DamageCase kDamages[] = {
    {"a byte changed",
     [](const std::string& copy) {
         std::string bytes = ReadFile(copy);
         bytes[bytes.size() / 2] ^= 0x01;
         WriteFile(copy, bytes);
     },
     true, true},
    {"cut short", [](const std::string& copy) { WriteFile(copy, ReadFile(copy).substr(0, 1000)); }, true, true},
    {"longer", [](const std::string& copy) { WriteFile(copy, ReadFile(copy) + "x"); }, true, true},
    {"zeros where data was", [](const std::string& copy) { WriteFile(copy, std::string(ReadFile(copy).size(), '\0')); },
     true, true},
    {"gone", [](const std::string& copy) { fs::remove(PathOf(copy)); }, false, false},
};

TEST_F(VerifyTest, CopyThatDiffersOnTheMediumFails)
{
    for (const DamageCase& c : kDamages) {
        TempDir out;
        ReadBackHost damaged;
        MakeSelectedSources(damaged, 4, 5000, "song", ".mp3");
        std::string victim, victimNamed;
        damaged.atReadBack = [&] {
            std::vector<std::string> copies;
            for (const std::string& entry : ListTree(out.Path()))
                if (entry.back() != '/')
                    copies.push_back(entry);
            std::sort(copies.begin(), copies.end());
            ASSERT_EQ(copies.size(), 4u);
            victim = out / copies[1];
            victimNamed = JobPathOf(out.Path(), copies[1]);
            c.damage(victim);
        };
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb64;
        job.SetSeed(5);
        job.Run(settings, damaged, damaged);

        EXPECT_EQ(job.LastRun().Copied, 3) << c.name;
        EXPECT_EQ(job.LastRun().Failed, 1) << c.name;
        EXPECT_EQ(job.LastRun().Differing, 1) << c.name;
        EXPECT_EQ(job.LastRun().DataLostAfter, -1) << c.name;
        const auto warning = Warning(damaged);
        ASSERT_TRUE(warning) << c.name;
        const std::string named = "1 File(s) konnten nicht kopiert werden.\n" + victimNamed + ": ";
        EXPECT_EQ(warning->substr(0, named.size()), named) << c.name;
        if (c.sameContentReason) {
            EXPECT_EQ(*warning, named + "Inhalt auf dem Medium weicht ab") << c.name;
        } else {
            EXPECT_GT(warning->size(), named.size() + 1) << c.name;  // the system's reason
        }
        EXPECT_EQ(fs::exists(PathOf(victim)), c.leftInPlace) << c.name;
        EXPECT_EQ(damaged.LastStatus(), "Fertig mit Fehlern") << c.name;
        EXPECT_EQ(damaged.calls.back(), "EnableCopy(true)") << c.name;
    }
}

// A copy that fails its read-back leaves the result with its bytes, and
// its album or disk folder when it was the folder's only copy.
struct DroppedCase {
    const char* name;
    std::int32_t tracks;  // 0: no albums
    int files;            // of 1 MiB; the last in the order of the numbers is damaged
    const char* result;
};
const DroppedCase kDroppedCases[] = {
    {"no albums", 0, 3, "ShowResult(2 Files, 1 Disk, 2 MB kopiert, 1 nicht)"},
    {"the only copy of a disk folder", 0, 1, "ShowResult(0 Files, 0 Disks, 0 MB kopiert, 1 nicht)"},
    {"the only copy of an album", 5, 6, "ShowResult(5 Files, 1 Disk, 1 Album, 5 MB kopiert, 1 nicht)"},
    {"one of an album's copies", 5, 4, "ShowResult(3 Files, 1 Disk, 1 Album, 3 MB kopiert, 1 nicht)"},
};

TEST_F(VerifyTest, CopyThatDiffersLeavesTheResult)
{
    for (const DroppedCase& c : kDroppedCases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        ReadBackHost damaged;
        MakeSelectedSources(damaged, c.files, 1 << 20, "track", ".mp3");
        damaged.atReadBack = [&] {
            std::vector<std::string> copies;
            for (const std::string& entry : ListTree(out.Path()))
                if (entry.back() != '/')
                    copies.push_back(out / entry);
            std::sort(copies.begin(), copies.end());
            std::string bytes = ReadFile(copies.back());
            bytes[bytes.size() / 2] ^= 0x01;
            WriteFile(copies.back(), bytes);
        };
        settings = {out.Path(), kMb64, c.tracks > 0, c.tracks > 0 ? c.tracks : 5};
        job.SetSeed(5);
        job.Run(settings, damaged, damaged);
        EXPECT_TRUE(Called(damaged, c.result)) << testing::PrintToString(damaged.calls);
        EXPECT_EQ(job.LastRun().BytesCopied, (c.files - 1) << 20);
    }
}

TEST_F(VerifyTest, NoFalseAlarm)
{
    // Small, large, sparse and several disk folders: every copy reads back.
    ReadBackHost fine;
    MakeSelectedSources(fine, 3, 1, "tiny", ".bin");
    MakeSelectedSources(fine, 3, 300000, "mid", ".bin");
    MakeSelectedSources(fine, 3, 20 << 20, "sparse", ".bin");
    settings.DestinationPath = dest.Path();
    settings.MediumIndex = kMb32;
    job.SetSeed(2);
    job.Run(settings, fine, fine);
    EXPECT_GE(job.LastRun().Disks, 2);
    EXPECT_EQ(job.LastRun().Copied, 9);
    EXPECT_EQ(job.LastRun().Failed, 0);
    EXPECT_EQ(fine.Warnings(), Calls{});
    EXPECT_TRUE(Called(fine, "ShowStatus(Prüfe die Kopien)"));
    EXPECT_EQ(fine.progressPosition, 1000);
    EXPECT_FALSE(job.LastRun().ComparedWithCache);
    EXPECT_EQ(fine.calls.end()[-2], "ShowStatus(Fertig)");
}

TEST_F(VerifyTest, FailuresFromOnePointOnSayTheMediumHoldsLess)
{
    ReadBackHost counterfeit;
    // From the fourth copy of six on, the medium kept nothing: zeros.
    counterfeit.atReadBack = [&] {
        const auto copies = CopiesInOrder();
        ASSERT_EQ(copies.size(), 6u);
        for (std::size_t i = 3; i < copies.size(); ++i)
            WriteFile(copies[i], std::string(1 << 20, '\0'));
    };
    const auto copies = RunWith(counterfeit, 6, 1 << 20);
    EXPECT_EQ(job.LastRun().Copied, 3);
    EXPECT_EQ(job.LastRun().Failed, 3);
    EXPECT_EQ(job.LastRun().DataLostAfter, 3 << 20);
    EXPECT_EQ(Warning(counterfeit),
              "3 File(s) konnten nicht kopiert werden.\n"
                  + JobPathOf(dest.Path(), copies[3].substr(dest.Path().size() + 1))
                  + ": Inhalt auf dem Medium weicht ab\nDas Medium fasst vermutlich weniger, als es angibt: nach "
                    "etwa 3,0 MB dieses Laufs hat es keine Daten mehr behalten.");
    EXPECT_EQ(copies.size(), 6u);  // the damaged copies stay
}

TEST_F(VerifyTest, StopWhileReadingBackEndsAbgebrochenAndKeepsTheCopies)
{
    ReadBackHost stopping;
    stopping.atProgress = [&](std::int32_t position) {
        if (position > 0 && Called(stopping, "ShowStatus(Prüfe die Kopien)"))
            job.RequestStop();
    };
    job.SetCopyWorkers(1);  // read one after the other: the stop comes after the first
    const auto copies = RunWith(stopping, 20, 3000);
    EXPECT_EQ(copies.size(), 20u);
    EXPECT_TRUE(job.LastRun().Stopped);
    EXPECT_EQ(job.LastRun().Failed, 0);
    EXPECT_EQ(stopping.Warnings(), Calls{});
    const Calls tail(stopping.calls.end() - 2, stopping.calls.end());
    EXPECT_EQ(tail, (Calls{"ShowStatus(Abgebrochen)", "EnableCopy(true)"}));
    EXPECT_LT(stopping.progressPosition, 1000);
    CheckedCopies();
}

// Where the medium stopped keeping data, from the copies in the order made.

}  // namespace
