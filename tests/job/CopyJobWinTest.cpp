// The job on Windows destinations: drive-letter, long and UNC folders, the
// relative ones refused, and a source that differs from a copy's name only
// in case never replaced.
#include <gtest/gtest.h>

#include <windows.h>

#include "CopyJob.h"
#include "system/Paths.h"
#include "system/Win32Text.h"
#include "TestSupport.h"
#include "TestSupportWin.h"

namespace {

using Calls = std::vector<std::string>;

// ---- The job on Windows destinations ---------------------------------------------

// The names in folder, looked at through the wide calls in the long form
// (std::filesystem here stops at 260 characters).
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WidePath(JoinPath(folder, "*")).c_str(), &found);
    // A folder that is missing or cannot be opened gives an empty set, so the exact comparison
    // with Disk001 in the test fails there instead of passing by accident.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileW has already filled found with the first entry, so the body must run once
    // before FindNextFileW overwrites it.
    do {
        const std::string name = Utf8Of(std::wstring(found.cFileName));
        // The wildcard also matches these two directory entries, which would spoil the exact set
        // comparisons.
        if (name != "." && name != "..")
            names.insert(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// Reads through the wide calls too, so that copies beyond 260 characters can be compared. A file
// that cannot be opened reads as empty.
std::string ReadLong(const std::string& path)
{
    const HANDLE file =
        ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string content;
    if (file == INVALID_HANDLE_VALUE)
        return content;
    char buffer[4096];
    DWORD got = 0;
    // At the end of a file ReadFile succeeds with got at 0, so the result alone would not end the
    // loop.
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    ::CloseHandle(file);
    return content;
}

// Every Run builds a fresh host and job with the same fixed seed, so no state of one destination's
// run reaches the next.
class WindowsDestinationTest : public WindowsFolderTest {
protected:
    // Runs the job on sources named names into destination; returns the host.
    RecordingHost Run(const std::string& destination, const std::vector<std::string>& sources)
    {
        RecordingHost host(SelectedEntries(sources));
        TJobSettings settings{destination, 2, false, 5};
        TCopyJob job;
        job.SetSeed(1);
        job.Run(settings, host, host);
        return host;
    }

    // The folder must exist already. The pattern seed goes up by one for each name (10, 11, ...),
    // so a copy that got another source's content is noticed.
    std::vector<std::string> MakeSources(const std::string& folder)
    {
        std::vector<std::string> paths;
        std::uint32_t seed = 10;
        for (const auto& name : kUnicodeNames) {
            paths.push_back(JoinPath(folder, name));
            WriteFile(paths.back(), PatternBytes(500, seed++));
        }
        return paths;
    }
};

TEST_F(WindowsDestinationTest, DriveLetterLongAndUncDestinations)
{
    ASSERT_TRUE(MakeFolder(In("src")));
    const auto sources = MakeSources(In("src"));
    std::map<std::string, std::string> byName;
    for (const auto& path : sources)
        byName[FileNameOf(path)] = path;

    // destination is the spelling handed to the job, seenAs the one the checks use to look into
    // the same folder; they differ for the trailing backslash and the long form.
    struct Case {
        std::string name;
        std::string destination;
        std::string seenAs;
    };
    std::vector<Case> cases = {
        {"drive letter", In("plain"), In("plain")},
        {"drive letter with a trailing backslash", In("trailing") + "\\", In("trailing")},
        {"long form", "\\\\?\\" + In("long"), In("long")},
    };
    // Deeper than the plain calls reach, but for the long form.
    std::string deep = In("deep");
    ASSERT_TRUE(MakeFolder(deep));
    // Each round adds 27 characters, separator included: from 60, eight rounds give 276, which is
    // still too short, and the ninth ends the loop at 303.
    while (deep.size() < 280) {
        deep = JoinPath(deep, "folder_name_of_some_length");
        ASSERT_TRUE(MakeFolder(deep));
    }
    cases.push_back({"beyond 260 characters", deep, deep});
    // UNC: a share that the test environment offers (VANTREL_TEST_UNC).
    char unc[512];
    const DWORD uncLength = ::GetEnvironmentVariableA("VANTREL_TEST_UNC", unc, sizeof unc);
    // The call returns 0 for an unset variable and the needed size when the buffer is too small,
    // so only a complete value passes both bounds.
    if (uncLength > 0 && uncLength < sizeof unc)
        cases.push_back({"UNC share", std::string(unc, uncLength), std::string(unc, uncLength)});
    else
        std::printf("note: no UNC case, VANTREL_TEST_UNC names no share\n");

    for (const auto& c : cases) {
        // The deep folder was made above and the share has to exist beforehand; the other folders
        // are made here.
        if (c.destination != deep && c.name != "UNC share") {
            ASSERT_TRUE(MakeFolder(c.seenAs)) << c.name;
        }
        const RecordingHost host = Run(c.destination, sources);
        // The run's last call is EnableCopy(true), so the final status is the one before it.
        EXPECT_EQ(host.calls.end()[-2], "ShowStatus(Fertig)") << c.name;
        EXPECT_EQ(host.Warnings(), Calls{}) << c.name;
        EXPECT_EQ(NamesIn(c.seenAs), std::set<std::string>{"Disk001"}) << c.name;
        const std::string disk = JoinPath(c.seenAs, "Disk001");
        std::set<std::string> copied;
        for (const auto& copy : NamesIn(disk)) {
            // Skips the number and underscore in front of a copy's name: "001_song.mp3" gives
            // "song.mp3". A name that then matches no source is a stray.
            const auto source = byName.find(copy.substr(4));
            ASSERT_NE(source, byName.end()) << c.name << ": stray " << copy;
            EXPECT_EQ(ReadLong(JoinPath(disk, copy)), ReadLong(source->second)) << c.name << ": " << copy;
            copied.insert(copy.substr(4));
        }
        // Each name in copied was found among the sources, so equal sizes mean that none is
        // missing.
        EXPECT_EQ(copied.size(), sources.size()) << c.name << ": every source once, no temporary";
    }
}

TEST_F(WindowsDestinationTest, RelativeAndDriveRelativeDestinationsAreRefused)
{
    ASSERT_TRUE(MakeFolder(In("src")));
    const auto sources = MakeSources(In("src"));
    const std::string drive = dir.Path().substr(0, 2);  // "C:"
    // In turn: a bare drive, a relative name, a path from the root without its drive, and a single
    // word. Windows would resolve each against the current drive or folder.
    for (const std::string& destination : {drive, std::string("src"), dir.Path().substr(2), std::string("Computer")}) {
        const RecordingHost host = Run(destination, sources);
        EXPECT_EQ(host.Warnings(), Calls{"Kein gültiger Zielordner: " + destination + ": kein absoluter Pfad"})
            << destination;
    }
}

// A selected file in the destination, named in other case than the copy
// that the draw would make: on Windows that copy is the selected file.
TEST_F(WindowsDestinationTest, NeverReplacesASourceThatDiffersOnlyInCase)
{
    ASSERT_TRUE(MakeFolder(In("src")));
    const std::string song = JoinPath(In("src"), "song.mp3");
    WriteFile(song, PatternBytes(5000, 1));
    std::set<std::string> outcomes;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        TempDir out;
        ASSERT_TRUE(MakeFolder(JoinPath(out.Path(), "Disk001")));
        // Only a song.mp3 drawn first gets the name 001_song.mp3, which differs from this one in
        // case alone; drawn second it gets another number and there is no clash.
        const std::string earlier = JoinPath(JoinPath(out.Path(), "Disk001"), "001_SONG.MP3");
        // Length and pattern both differ from the song's, so an overwrite cannot go unnoticed.
        const std::string earlierContent = PatternBytes(3000, 99);
        WriteFile(earlier, earlierContent);
        RecordingHost host(SelectedEntries({song, earlier}));
        TJobSettings settings{out.Path(), 2, false, 5};
        TCopyJob job;
        job.SetSeed(seed);
        job.Run(settings, host, host);

        EXPECT_EQ(ReadFile(earlier), earlierContent) << "seed " << seed;
        if (job.LastRun().Failed == 1) {
            outcomes.insert("song first");
            EXPECT_EQ(host.Warnings(),
                      Calls{"1 File(s) konnten nicht kopiert werden.\n"
                            + JoinPath(JoinPath(out.Path(), "Disk001"), "001_song.mp3")
                            + ": Ziel ist eine der Quelldateien"});
        } else {
            outcomes.insert("earlier first");
            EXPECT_EQ(job.LastRun().Copied, 2);
        }
        EXPECT_EQ(LeftoverTemps(out.Path()), Calls{});
    }
    // Without a seed that draws the song first, the loop would pass without ever meeting the
    // clash.
    EXPECT_EQ(outcomes.size(), 2u) << "the seeds did not reach both draw orders";
}

}  // namespace
