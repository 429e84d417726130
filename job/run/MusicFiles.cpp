#include "run/MusicFiles.h"

#include <algorithm>

namespace {

// What players read: the formats of stereos and portable players, and the
// lossless ones a collection keeps. Lower case, without the dot.
constexpr std::string_view kMusicExtensions[] = {
    "aac", "aif", "aiff", "ape", "flac", "m4a", "m4b", "mka", "mp2",
    "mp3", "mpc", "oga",  "ogg", "opus", "wav", "wma", "wv",
};

// ASCII alone: the user's locale must not change what "MP3" means.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringAsciiCase(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size()
        && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return LowerAscii(a) == b; });
}

}  // namespace

bool IsMusicFileName(std::string_view name)
{
    // AppleDouble files carry a song's Mac metadata under its own name.
    if (name.starts_with("._"))
        return false;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    return std::any_of(std::begin(kMusicExtensions), std::end(kMusicExtensions),
                       [extension](std::string_view music) { return SameIgnoringAsciiCase(extension, music); });
}
