// Leftovers on Windows: what no live copy or run holds goes.
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include "system/FolderHandle.h"
#include "system/FsResult.h"
#include "system/Leftovers.h"
#include "system/Paths.h"
#include "system/Win32Text.h"
#include "TestSupport.h"
#include "TestSupportWin.h"

namespace {

using Calls = std::vector<std::string>;

class LeftoversWinTest : public WindowsFolderTest {};

// A process number is used again: only a copy that holds its temporary file
// open, or a run its staging folder, keeps it.
TEST_F(LeftoversWinTest, LeftoversAreRemovedUnlessALiveRunHoldsThem)
{
    const std::string ended = ".vantrel-" + std::to_string(EndedProcessId()) + "-1";
    const std::string ours = ".vantrel-" + std::to_string(::GetCurrentProcessId()) + "-1";
    const std::string held = ".vantrel-" + std::to_string(::GetCurrentProcessId()) + "-2";
    const std::string staging = ".vantrel-" + std::to_string(EndedProcessId()) + "-3";
    for (const auto& name : {ended, ours, held, std::string(".vantrel-notes.txt"), std::string("song.mp3")})
        WriteFile(In(name), "x");
    ASSERT_TRUE(::CreateDirectoryW(WidePath(In(staging)).c_str(), nullptr));
    WriteFile(In(staging + "/" + staging + "1"), "x");
    // As a copy under way holds its temporary file.
    const HANDLE writer = ::CreateFileW(WidePath(In(held)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    TFsResult why;
    const TFolderRef folder = TFolderHandle::Open(dir.Path(), why);
    ASSERT_TRUE(folder) << why.error;
    const TFolderRef live = TFolderHandle::CreateStaging(folder, why);
    ASSERT_TRUE(live) << why.error;
    const std::string liveName = FileNameOf(live->Path());
    WriteFile(In(liveName + "/" + liveName + "1"), "staged");

    RemoveLeftoverTemps(dir.Path());
    ::CloseHandle(writer);
    Calls kept{
        held,      liveName + "/", liveName + "/.vantrel-lock", liveName + "/" + liveName + "1", ".vantrel-notes.txt",
        "song.mp3"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(ListTree(dir.Path()), kept);
}

}  // namespace
