#include "run/FileKey.h"

#include <fstream>
#include <sstream>

#include "system/Volume.h"
#include "system/Paths.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// The mount table writes a blank, tab, newline and backslash of a path as
// "\040", "\011", "\012" and "\134".
std::string Unescaped(const std::string& field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// Whether path is folder or lies below it.
bool Under(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    return path.rfind(folder, 0) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::vector<TFileKeys::TMount> TFileKeys::ParseMountTable(const std::string& table)
{
    std::vector<TMount> mounts;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        if (fields >> id >> parent >> device >> root >> mountPoint)
            mounts.push_back(TMount{device, Unescaped(root), Unescaped(mountPoint)});
    }
    return mounts;
}

std::string TFileKeys::InFileSystem(const std::vector<TMount>& mounts, const std::string& resolved)
{
    // The mount that holds the path is the one with the longest mount point
    // above it; of two on the same point the later one hides the earlier.
    const TMount* holder = nullptr;
    for (const TMount& mount : mounts) {
        if (Under(resolved, mount.MountPoint) && (!holder || mount.MountPoint.size() >= holder->MountPoint.size()))
            holder = &mount;
    }
    if (!holder)
        return resolved;
    std::string inside = resolved.substr(holder->MountPoint == "/" ? 0 : holder->MountPoint.size());
    if (holder->Root != "/")
        inside = holder->Root + inside;
    if (inside.empty())
        inside = "/";
    return holder->Device + ":" + inside;
}

TFileKeys::TFileKeys(const TNameRules& rules) : m_rules(rules)
{
#ifndef _WIN32
    std::ifstream table("/proc/self/mountinfo");
    std::ostringstream text;
    text << table.rdbuf();
    m_mounts = ParseMountTable(text.str());
#endif
}

std::string TFileKeys::LinkTarget(const std::string& path)
{
#ifndef _WIN32
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
#endif
    // On Windows the final path of the file itself resolves any link.
    const std::string resolved = CanonicalFolder(path);
    return resolved == path ? std::string() : resolved;
}

std::string TFileKeys::OfFile(const std::string& path, const std::string& linkTarget)
{
    const std::string& file = linkTarget.empty() ? path : linkTarget;
    return OfName(FolderOf(file), FileNameOf(file));
}

std::string TFileKeys::OfName(const std::string& folder, const std::string& name)
{
    // Sources mostly share a folder, and copies fill one folder after the
    // other: resolving the last folder once is enough.
    if (folder != m_folder || m_folderKey.empty()) {
        m_folder = folder;
        m_folderKey = CanonicalFolder(folder);
        if (!m_mounts.empty())
            m_folderKey = InFileSystem(m_mounts, m_folderKey);
    }
    return NameKey(JoinPath(m_folderKey, name), m_rules);
}
