/*
 * Joins and splits paths at the slash purely as text, without asking the file system whether
 * anything exists.
 */
#include "system/Paths.h"

std::string JoinPath(const std::string& folder, const std::string& name)
{
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined += folder;
    joined += '/';
    joined += name;
    return joined;
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/a.mp3" the slash is at 0 and the cut below would give an empty string, so the root is
    // returned itself.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::filesystem::path NativePath(const std::string& path)
{
    return std::filesystem::path(path);
}
