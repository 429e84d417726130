#include <gtest/gtest.h>

#include "system/Paths.h"

namespace {

struct JoinCase {
    const char* folder;
    const char* name;
    const char* joined;
};
const JoinCase kJoins[] = {
    {"C:\\Users\\u\\Musik", "Disk001", "C:\\Users\\u\\Musik\\Disk001"},
    {"C:\\", "Disk001", "C:\\Disk001"},                // a drive root keeps its one backslash
    {"F:/", "Disk001", "F:/Disk001"},                  // as Qt writes a root
    {"E:\\out\\", "Disk001", "E:\\out\\Disk001"},      // a folder given with its separator
    {"\\\\?\\F:\\", "Disk001", "\\\\?\\F:\\Disk001"},  // the long form reads no doubled one
    {"\\\\server\\share\\", "Disk001", "\\\\server\\share\\Disk001"},
    {"", "Disk001", "\\Disk001"},
    {"\\\\server\\share\\cds", "Disk001", "\\\\server\\share\\cds\\Disk001"},
    {"D:\\Disk001", "001_Ärger – ü.mp3", "D:\\Disk001\\001_Ärger – ü.mp3"},
};

TEST(JoinPath, PutsExactlyOneBackslashBetween)
{
    for (const auto& c : kJoins)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

struct NameCase {
    const char* path;
    const char* name;
    const char* folder;
};
const NameCase kNames[] = {
    {"C:\\Musik\\track.mp3", "track.mp3", "C:\\Musik"},
    {"C:/Musik/track.mp3", "track.mp3", "C:/Musik"},  // a slash separates too
    {"C:\\Musik/Live\\track.mp3", "track.mp3", "C:\\Musik/Live"},
    {"track.mp3", "track.mp3", "."},         // no separator: the whole path
    {"C:\\track.mp3", "track.mp3", "C:\\"},  // the root keeps its backslash
    {"C:track.mp3", "track.mp3", "C:"},      // behind the colon
    {"\\\\server\\share\\a.mp3", "a.mp3", "\\\\server\\share"},
    {"\\\\?\\C:\\long\\a.mp3", "a.mp3", "\\\\?\\C:\\long"},
    {"C:\\Musik\\Ärger ü.mp3", "Ärger ü.mp3", "C:\\Musik"},
    {"C:\\Musik\\", "", "C:\\Musik"},
};

TEST(FileNameOf, TakesThePartBehindTheLastBackslashSlashOrColon)
{
    for (const auto& c : kNames) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    }
}

struct AbsoluteCase {
    const char* path;
    bool absolute;
};
const AbsoluteCase kAbsolute[] = {
    {"C:\\", true},
    {"e:\\Musik", true},
    {"C:/Musik", true},
    {"\\\\server\\share", true},
    {"\\\\?\\C:\\Musik", true},
    {"C:", false},  // the current folder of drive C
    {"C:Musik", false},
    {"\\Musik", false},  // the root of the current drive
    {"Musik", false},
    {"Computer", false},  // the folder tree's computer node
    {"", false},
    {"/home/u", false},
};

TEST(IsAbsolutePath, DriveLetterAndUncPathsOnly)
{
    for (const auto& c : kAbsolute)
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

}  // namespace
