#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/Leftovers.h"
#include "system/LeftoversLinux.h"
#include "system/Paths.h"
#include "TestSupport.h"

namespace {

class LeftoversTest : public ::testing::Test {
protected:
    TempDir dir;
};

// A process number is used again (after a reboot, by any program): only the
// lock a live copy holds on its temporary file keeps it.
TEST_F(LeftoversTest, LeftoverTempsAreRemovedUnlessALiveCopyHoldsThem)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = ".vantrel-" + std::to_string(child) + "-3";
    const std::string reused = ".vantrel-1-2";  // init runs as long as the machine does
    const std::string ours = ".vantrel-" + std::to_string(::getpid()) + "-7";
    const std::string held = ".vantrel-1-8";
    for (const auto& name : {gone, reused, ours, held, std::string(".vantrel-x"), std::string("song.mp3")})
        WriteFile(dir / name, "part");
    // As a copy under way holds its temporary file.
    const int writer = ::open((dir / held).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(LockedAsInUse(writer));

    RemoveLeftoverTemps(dir.Path());
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{held, ".vantrel-x", "song.mp3"}));
    ::close(writer);
    RemoveLeftoverTemps(dir.Path());
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{".vantrel-x", "song.mp3"}));
    EXPECT_TRUE(IsTempName(gone));
    EXPECT_FALSE(IsTempName(".vantrel-x"));
    EXPECT_FALSE(IsTempName(".vantrel-12-"));
}

// A leftover staging folder goes with the temporary files in it, whatever
// process its name tells of; the staging folder of a live run stays.
TEST_F(LeftoversTest, LeftoverStagingFoldersGoWithTheirFiles)
{
    const std::string gone = ".vantrel-" + std::to_string(EndedProcessId()) + "-4";
    const std::string reused = ".vantrel-1-5";
    for (const auto& folder : {gone, reused}) {
        ASSERT_EQ(::mkdir((dir / folder).c_str(), 0700), 0);
        WriteFile(dir / folder + "/" + folder + "1", "part");
    }
    TFsResult why;
    const TFolderRef folder = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(folder) << why.error;
    const TFolderRef live = TFolderHandle::CreateStaging(folder, why);
    ASSERT_TRUE(live) << why.error;
    const std::string liveName = FileNameOf(live->Path());
    WriteFile(live->Path() + "/" + liveName + "1", "staged");

    RemoveLeftoverTemps(*folder);
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{liveName + "/", liveName + "/" + liveName + "1"}));
}

// A temporary this run makes that another run removed before it was locked
// is not taken: the copy would lose its file.
TEST_F(LeftoversTest, ATemporaryRemovedBeforeItsLockIsNotTaken)
{
    WriteFile(dir / ".vantrel-1-1", "part");
    const int fd = ::open((dir / ".vantrel-1-1").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::unlink((dir / ".vantrel-1-1").c_str()), 0);
    EXPECT_FALSE(LockedAsInUse(fd));
    ::close(fd);
}

}  // namespace
