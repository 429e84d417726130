#include <gtest/gtest.h>

#include "system/Paths.h"

namespace {

struct JoinCase {
    const char* folder;
    const char* name;
    const char* joined;
};
const JoinCase kJoins[] = {
    {"/home/u/out", "Disk001", "/home/u/out/Disk001"},
    {"/", "Disk001", "//Disk001"},                        // the root: two slashes, read as one
    {"/home/u/out/", "Disk001", "/home/u/out//Disk001"},  // nothing removed
    {"", "Disk001", "/Disk001"},
    {"/out/Disk001", "001_a b.mp3", "/out/Disk001/001_a b.mp3"},
};

TEST(JoinPath, PutsExactlyOneSlashBetween)
{
    for (const auto& c : kJoins)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

struct NameCase {
    const char* path;
    const char* name;
};
const NameCase kNames[] = {
    {"/music/track.mp3", "track.mp3"},
    {"track.mp3", "track.mp3"},                           // no slash: the whole path
    {"/music/AC\\DC - T.N.T.mp3", "AC\\DC - T.N.T.mp3"},  // a backslash is part of the name
    {"/music/12:30 Live.mp3", "12:30 Live.mp3"},          // so is a colon
    {"C:\\Musik\\track.mp3", "C:\\Musik\\track.mp3"},
    {"/music/Ärger ü.mp3", "Ärger ü.mp3"},
    {"/music/folder/", ""},
};

TEST(FileNameOf, TakesThePartBehindTheLastSlash)
{
    for (const auto& c : kNames)
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
}

struct AbsoluteCase {
    const char* path;
    bool absolute;
};
const AbsoluteCase kAbsolute[] = {
    {"/", true}, {"/home/u/out", true}, {"home/u", false}, {"Computer", false},  // the folder tree's computer node
    {"", false}, {"C:\\Musik", false},
};

TEST(IsAbsolutePath, LeadingSlashOnly)
{
    for (const auto& c : kAbsolute)
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

}  // namespace
