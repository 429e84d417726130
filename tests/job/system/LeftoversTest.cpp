#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/Leftovers.h"
#include "system/Paths.h"
#include "TestSupport.h"

namespace {

class LeftoversTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(LeftoversTest, LeftoverTempsAreRemovedOnlyWhenTheirProcessIsGone)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = ".vantrel-" + std::to_string(child) + "-3";
    const std::string running = ".vantrel-1-2";  // init runs as long as the machine does
    const std::string ours = ".vantrel-" + std::to_string(::getpid()) + "-7";
    for (const auto& name : {gone, running, ours, std::string(".vantrel-x"), std::string("song.mp3")})
        WriteFile(dir / name, "part");

    RemoveLeftoverTemps(dir.Path());
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{running, ours, ".vantrel-x", "song.mp3"}));
    EXPECT_TRUE(IsTempName(gone));
    EXPECT_FALSE(IsTempName(".vantrel-x"));
    EXPECT_FALSE(IsTempName(".vantrel-12-"));
}

// A leftover staging folder of a process that has gone goes with the
// temporary files in it; one of a running process stays.
TEST_F(LeftoversTest, LeftoverStagingFoldersGoWithTheirFiles)
{
    const std::string gone = ".vantrel-" + std::to_string(EndedProcessId()) + "-4";
    const std::string running = ".vantrel-1-5";
    for (const auto& folder : {gone, running}) {
        ASSERT_EQ(::mkdir((dir / folder).c_str(), 0700), 0);
        WriteFile(dir / folder + "/" + folder + "1", "part");
    }
    TFsResult why;
    const TFolderRef folder = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(folder) << why.error;
    RemoveLeftoverTemps(*folder);
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{running + "/", running + "/" + running + "1"}));
}

}  // namespace
