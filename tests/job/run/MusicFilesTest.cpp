// Which file names a folder gives when the run takes music only.
#include <gtest/gtest.h>

#include "run/MusicFiles.h"

namespace {

struct MusicCase {
    const char* name;
    bool music;
};

const MusicCase kNames[] = {
    // What players play, in any case.
    {"01 Song.mp3", true},
    {"02 Song.MP3", true},
    {"Track.Flac", true},
    {"a.m4a", true},
    {"book.m4b", true},
    {"a.aac", true},
    {"a.ogg", true},
    {"a.oga", true},
    {"a.opus", true},
    {"a.wma", true},
    {"a.wav", true},
    {"a.aif", true},
    {"a.AIFF", true},
    {"a.ape", true},
    {"a.wv", true},
    {"a.mka", true},
    {"a.mpc", true},
    {"a.mp2", true},
    {"many.dots.in.name.mp3", true},
    // What collections hold besides.
    {"cover.jpg", false},
    {"Folder.JPG", false},
    {"Thumbs.db", false},
    {"desktop.ini", false},
    {"album.nfo", false},
    {"album.cue", false},
    {"rip.log", false},
    {"playlist.m3u", false},
    {"playlist.m3u8", false},
    {"04 Song.mp3.part", false},
    {"video.mp4", false},
    // AppleDouble files beside a song, and names that only look alike.
    {"._01 Song.mp3", false},
    {".mp3", false},
    {"mp3", false},
    {"song.", false},
    {"song.mp3 ", false},
    {"song.mp33", false},
    {"song.xmp3", false},
    {"", false},
};

TEST(MusicFilesTest, MusicByExtension)
{
    for (const MusicCase& c : kNames)
        EXPECT_EQ(IsMusicFileName(c.name), c.music) << '"' << c.name << '"';
}

}  // namespace
