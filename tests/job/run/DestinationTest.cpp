// A destination the run cannot use: refused, with the system's reason,
// before any source is looked at.
#include <gtest/gtest.h>

#include <cerrno>

#include "CopyJobFixture.h"

namespace {

class DestinationTest : public CopyJobTest {};

// ---- Destination that is no folder -------------------------------------------

TEST_F(DestinationTest, DestinationThatIsNoFolderEndsBeforeAnyProbe)
{
    // The process's folder holds a folder named like the computer node, so a
    // relative name would find somewhere to write.
    TempDir cwd;
    ASSERT_TRUE(fs::create_directory(PathOf(cwd / "Computer")));
    WriteFile(dest / "file.txt", "x");
    const fs::path previous = fs::current_path();
    fs::current_path(PathOf(cwd.Path()));

    // A folder relative to the current one is no destination, nor on
    // Windows one relative to the current drive ("\\Computer").
    // Each says why, in the system's words where the system refused it.
#ifdef _WIN32
    const std::string missing = Reason(2), noFolder = Reason(267);  // ERROR_FILE_NOT_FOUND, ERROR_DIRECTORY
#else
    const std::string missing = Reason(ENOENT), noFolder = Reason(ENOTDIR);
#endif
    const std::string relative = "kein absoluter Pfad";
    const std::pair<std::string, std::string> cases[] = {
        {"", relative},           {"Computer", relative},      {"Computer/", relative},
        {"\\Computer", relative}, {dest / "missing", missing}, {dest / "file.txt", noFolder}};
    for (const auto& [path, reason] : cases) {
        RecordingHost badHost({TSourceEntry{MakeSource("a.mp3", 10), true}});
        settings.DestinationPath = path;
        job.Run(settings, badHost, badHost);
        EXPECT_EQ(badHost.calls,
                  (Calls{"EnableCopy(false)", "ShowStatus(Init)",
                         "ShowWarning(Kein gültiger Zielordner: " + path + ": " + reason + ")", "EnableCopy(true)",
                         "ShowStatus(Kein Zielordner)", "RepaintWindow"}))
            << path;
        EXPECT_TRUE(job.LastRun().Refused) << path;
        EXPECT_TRUE(badHost.pathRequests.empty()) << path;
        EXPECT_TRUE(badHost.entries[0].Selected) << path;
    }
    fs::current_path(previous);
    EXPECT_EQ(ListTree(cwd.Path()), std::vector<std::string>{"Computer/"});
    EXPECT_EQ(ListTree(dest.Path()), std::vector<std::string>{"file.txt"});
}

}  // namespace
