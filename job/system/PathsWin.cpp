#include "system/Paths.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The last separator; a colon counts too, as in "C:track.mp3".
std::size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("\\/:");
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name)
{
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined += folder;
    // A drive root (F:\ as the window gives it) already ends in a
    // separator: a second one would show doubled in every message.
    if (folder.empty() || !IsSeparator(folder.back()))
        joined += '\\';
    joined += name;
    return joined;
}

std::string FileNameOf(const std::string& path)
{
    const auto at = LastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FolderOf(const std::string& path)
{
    const auto at = LastSeparator(path);
    if (at == std::string::npos)
        return ".";
    // "C:" alone is the current folder of drive C, not its root.
    if (at == 2 && path[1] == ':')
        return path.substr(0, 3);
    if (path[at] == ':')
        return path.substr(0, at + 1);
    if (at == 0)
        return path.substr(0, 1);
    return path.substr(0, at);
}

bool IsAbsolutePath(const std::string& path)
{
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))
        && path[1] == ':' && IsSeparator(path[2]);
    // "\\server\share" and the long forms "\\?\C:\..." and "\\?\UNC\...";
    // a single leading "\" is the root of the current drive.
    const bool unc = path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
    return drive || unc;
}

std::filesystem::path NativePath(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
