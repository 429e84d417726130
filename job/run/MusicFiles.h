#pragma once
// Which files a selected folder stands for when the run takes music only: a
// car stereo or a simple player plays these and counts every other file (a
// cover, a playlist, Thumbs.db) against its limit of files.

#include <string_view>

// Whether name (a file name, not a path) ends in the extension of an audio
// format, in any case: "Song.MP3" is music, "cover.jpg", "album.m3u" and
// "._Song.mp3" (a Mac's AppleDouble file beside the song) are not.
bool IsMusicFileName(std::string_view name);
