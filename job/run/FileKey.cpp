#include "run/FileKey.h"

#include "system/Paths.h"
#include "system/Volume.h"

namespace {

// Whether path is folder or lies below it.
bool Under(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    return path.rfind(folder, 0) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::string TFileKeys::InFileSystem(const std::vector<TMount>& mounts, const std::string& resolved)
{
    // The mount that holds the path is the one with the longest mount point
    // above it; of two on the same point the later one hides the earlier.
    const TMount* holder = nullptr;
    for (const TMount& mount : mounts) {
        // A mount the table gives without its device (the older format) tells nothing.
        if (!mount.Device.empty() && Under(resolved, mount.MountPoint)
            && (!holder || mount.MountPoint.size() >= holder->MountPoint.size()))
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

TFileKeys::TFileKeys(const TNameRules& rules) : m_rules(rules), m_mounts(ReadMountTable())
{}

std::string TFileKeys::LinkTarget(const std::string& path)
{
    return LinkTargetOf(path);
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
