// What the job does with settings it cannot use and with errors from inside
// a run: it refuses the first at its door and never lets the second escape.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "CopyJob.h"
#include "TestSupport.h"

namespace {

using Calls = std::vector<std::string>;

// One row is one run with a single selected source. The expected warning also picks the branch of
// checks: with a text the run must be refused, with nullptr the one file must be copied.
struct DoorCase {
    const char* name;
    std::int32_t medium;
    bool albums;
    std::int32_t tracks;
    const char* warning;  // nullptr: the run goes ahead
};

// The track counts sit on both sides of each limit: 4 is refused and 5 accepted, 50 accepted and
// 51 refused. A count of 0 is refused with albums on, yet goes ahead with albums off, because the
// count is then not used.
const DoorCase kDoorCases[] = {
    {"medium -1", -1, false, 5, "Ungültiges Medium: -1"},
    {"medium 8", 8, true, 5, "Ungültiges Medium: 8"},
    {"albums of 0 tracks", 0, true, 0, "Ungültige Anzahl Tracks pro Album: 0 (5 bis 50)"},
    {"albums of 4 tracks", 0, true, 4, "Ungültige Anzahl Tracks pro Album: 4 (5 bis 50)"},
    {"albums of 51 tracks", 3, true, 51, "Ungültige Anzahl Tracks pro Album: 51 (5 bis 50)"},
    {"no albums, tracks unused", 2, false, 0, nullptr},
    {"the smallest album", 3, true, 5, nullptr},
    {"the largest album", 0, true, 50, nullptr},
};

TEST(CopyJobDoor, RefusesSettingsOutOfRangeBeforeAnything)
{
    for (const DoorCase& c : kDoorCases) {
        // Folders, host and job are made anew for each row, so no recorded call, file or error
        // carries over to the next.
        TempDir src, dest;
        WriteFile(src / "a.mp3", "abc");
        RecordingHost host({TSourceEntry{src / "a.mp3", true}});
        TJobSettings settings;
        settings.DestinationPath = dest.Path();
        settings.MediumIndex = c.medium;
        settings.MakeAlbums = c.albums;
        settings.TracksPerAlbum = c.tracks;
        TCopyJob job;
        job.Run(settings, host, host);
        if (c.warning) {
            // The whole list is compared, so the order counts too: copying is disabled first, and
            // the warning comes before it is enabled again. For medium 8 the fourth call must be
            // ShowWarning(Ungültiges Medium: 8).
            EXPECT_EQ(host.calls,
                      (Calls{"EnableCopy(false)", "ShowStatus(Init)", "SetProgressPosition(0)",
                             std::string("ShowWarning(") + c.warning + ")", "EnableCopy(true)",
                             "ShowStatus(Ungültige Einstellungen)", "RepaintWindow"}))
                << c.name;
            // The refusal has to come before the job asks the host for a source path or makes a
            // folder.
            EXPECT_TRUE(host.pathRequests.empty()) << c.name;
            EXPECT_TRUE(ListTree(dest.Path()).empty()) << c.name;
        } else {
            EXPECT_EQ(host.calls.back(), "EnableCopy(true)") << c.name;
            EXPECT_EQ(job.LastRun().Copied, 1) << c.name;
        }
        // Holds for both branches: a refusal is told by the warning alone and leaves no error
        // text.
        EXPECT_EQ(job.LastError(), "") << c.name;
    }
}

// A host that fails at one of its calls, as a window could (or memory could
// run out there).
class FailingHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    enum class Failure { None, Runtime, NoMemory, Unknown };
    Failure atPath = Failure::None;
    // Affects ShowStatus and EnableCopy only; SourcePath goes by atPath.
    bool failEverything = false;

    std::string SourcePath(std::int32_t index) const override
    {
        Throw(atPath);
        return RecordingHost::SourcePath(index);
    }
    void ShowStatus(const std::string& text) override
    {
        // Thrown before the base class is called, so a failed call does not appear in calls.
        if (failEverything)
            throw std::runtime_error("window gone");
        RecordingHost::ShowStatus(text);
    }
    void EnableCopy(bool enabled) override
    {
        if (failEverything)
            throw std::runtime_error("window gone");
        RecordingHost::EnableCopy(enabled);
    }

private:
    static void Throw(Failure failure)
    {
        switch (failure) {
        case Failure::None: return;
        case Failure::Runtime: throw std::runtime_error("host failed");
        case Failure::NoMemory: throw std::bad_alloc();
        // An int has no what() and is not caught as std::exception; only a catch-all handler stops
        // it.
        case Failure::Unknown: throw 42;
        }
    }
};

TEST(CopyJobDoor, AnErrorInsideTheRunEndsItAndGivesCopyBack)
{
    struct ErrorCase {
        const char* name;
        FailingHost::Failure failure;
        // nullptr where the text is up to the standard library, as with what() of bad_alloc; the
        // test then asks only for some text.
        const char* error;
    };
    const ErrorCase cases[] = {
        {"host throws", FailingHost::Failure::Runtime, "host failed"},
        {"no memory", FailingHost::Failure::NoMemory, nullptr},
        {"not an exception class", FailingHost::Failure::Unknown, "Unbekannter Fehler"},
    };
    for (const ErrorCase& c : cases) {
        TempDir src, dest;
        WriteFile(src / "a.mp3", "abc");
        FailingHost host({TSourceEntry{src / "a.mp3", true}});
        host.atPath = c.failure;
        TJobSettings settings;
        settings.DestinationPath = dest.Path();
        TCopyJob job;
        EXPECT_NO_THROW(job.Run(settings, host, host)) << c.name;
        // Guards the index below: with fewer than two calls, size() - 2 would wrap around to a
        // huge unsigned number.
        ASSERT_GE(host.calls.size(), 2u) << c.name;
        EXPECT_EQ(host.calls[host.calls.size() - 2], "ShowStatus(Abgebrochen)") << c.name;
        EXPECT_EQ(host.calls.back(), "EnableCopy(true)") << c.name;
        if (c.error)
            EXPECT_EQ(job.LastError(), c.error) << c.name;
        else
            EXPECT_FALSE(job.LastError().empty()) << c.name;
        EXPECT_TRUE(ListTree(dest.Path()).empty()) << c.name;

        // The same job object runs normally afterwards: nothing was left over.
        host.atPath = FailingHost::Failure::None;
        // Without this, the last call checked below could be one left from the failed run.
        host.calls.clear();
        job.Run(settings, host, host);
        EXPECT_EQ(job.LastError(), "") << c.name;
        EXPECT_EQ(job.LastRun().Copied, 1) << c.name;
        EXPECT_EQ(host.calls.back(), "EnableCopy(true)") << c.name;
    }
}

TEST(CopyJobDoor, AHostThatFailsEverywhereStillDoesNotThrow)
{
    TempDir dest;
    FailingHost host;
    // The calls that would report the failure, ShowStatus(Abgebrochen) and EnableCopy(true), throw
    // as well, so the job must also survive errors raised while it is ending the run.
    host.failEverything = true;
    TJobSettings settings;
    settings.DestinationPath = dest.Path();
    TCopyJob job;
    EXPECT_NO_THROW(job.Run(settings, host, host));
    EXPECT_EQ(job.LastError(), "window gone");
    settings.MediumIndex = 9;  // the refusal's own host calls fail too
    EXPECT_NO_THROW(job.Run(settings, host, host));
    EXPECT_EQ(job.LastError(), "window gone");
}

}  // namespace
