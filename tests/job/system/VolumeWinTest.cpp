// What a Windows volume tells the run: its name rules, whether it is FAT or
// exFAT, its free space and largest file, a folder's one spelling.
#include <gtest/gtest.h>

#include "run/Names.h"
#include "system/Paths.h"
#include "system/Volume.h"
#include "system/VolumeWin.h"
#include "system/Win32Text.h"
#include "TestSupport.h"
#include "TestSupportWin.h"

namespace {

class VolumeWinTest : public WindowsFolderTest {};

TEST_F(VolumeWinTest, NameRulesAreWindowsRules)
{
    const TNameRules rules = NameRulesOf(dir.Path());
    EXPECT_TRUE(rules.WindowsNames);
    EXPECT_TRUE(rules.IgnoresCase);
    EXPECT_GT(rules.MaxNameUtf16, 0u);
    EXPECT_LE(rules.MaxNameUtf16, 255u);
    // What the job makes of a name from a Linux share that Windows refuses.
    EXPECT_EQ(MediumSafeName("001_What? Now: AC/DC <live>.mp3 ", rules, 4), "001_What_ Now_ AC_DC _live_.mp3_");
}

// Players read a FAT or exFAT folder in the order of its entries, so there
// the copies are placed in numbering order; the volume's file-system name
// tells.
TEST(FileSystemName, FatAndExfatByTheVolumesName)
{
    const struct {
        const wchar_t* name;
        bool fat;
    } cases[] = {
        {L"FAT", true},     {L"FAT32", true},   {L"exFAT", true}, {L"EXFAT", true}, {L"fat32", true},
        {L"NTFS", false},   {L"ReFS", false},   {L"UDF", false},  {L"CDFS", false}, {L"", false},
        {L"FAT32 ", false}, {L"exFAT2", false}, {L"vfat", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(IsFatFileSystemName(entry.name), entry.fat) << Utf8Of(std::wstring(entry.name));
}

TEST_F(VolumeWinTest, AFolderOnNtfsIsNotFat)
{
    EXPECT_FALSE(IsFatOrExfat(dir.Path()));
}

TEST_F(VolumeWinTest, FreeSpaceAndLargestFileOfTheVolume)
{
    const TFreeSpace space = FreeSpaceOf(dir.Path());
    EXPECT_GT(space.FreeBytes, 0);
    EXPECT_GE(space.Unit, 512);
    EXPECT_EQ(space.Unit & (space.Unit - 1), 0) << "an allocation unit is a power of two";
    EXPECT_EQ(space.Folders, TFolderCost::Fat);
    EXPECT_EQ(FreeSpaceOf(In("missing")).FreeBytes, -1);
    // Wine shows its C: drive as NTFS: no 4 GiB limit.
    EXPECT_EQ(MaxFileBytesOf(dir.Path()), INT64_MAX);
}

TEST_F(VolumeWinTest, CanonicalFolderIgnoresSpellingAndCase)
{
    ASSERT_TRUE(MakeFolder(In("Musik")));
    const std::string canonical = CanonicalFolder(In("Musik"));
    EXPECT_TRUE(IsAbsolutePath(canonical)) << canonical;
    EXPECT_EQ(NameKey(CanonicalFolder(dir / "MUSIK/"), NameRulesOf(dir.Path())),
              NameKey(canonical, NameRulesOf(dir.Path())));
    EXPECT_EQ(NameKey(CanonicalFolder(JoinPath(In("Musik"), "..\\Musik")), NameRulesOf(dir.Path())),
              NameKey(canonical, NameRulesOf(dir.Path())));
}

}  // namespace
