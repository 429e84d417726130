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

std::string TFileKeys::OfFile(const std::string& path, const std::string& linkTarget, std::string_view resolvedFolder)
{
    if (!linkTarget.empty())
        return OfName(FolderOf(linkTarget), FileNameOf(linkTarget));
    if (!resolvedFolder.empty())
        return OfResolvedName(resolvedFolder, FileNameOf(path));
    return OfName(FolderOf(path), FileNameOf(path));
}

std::string TFileKeys::OfName(const std::string& folder, const std::string& name)
{
    // Sources mostly share a folder, and copies fill one folder after the
    // other: resolving the last folder once is enough.
    if (folder != m_folder || m_folderResolved.empty()) {
        m_folder = folder;
        m_folderResolved = CanonicalFolder(folder);
    }
    return OfResolvedName(m_folderResolved, name);
}

std::string TFileKeys::OfResolvedName(std::string_view resolved, const std::string& name)
{
    if (resolved != m_resolved || m_resolvedKey.empty()) {
        m_resolved = resolved;
        m_resolvedKey = m_mounts.empty() ? m_resolved : InFileSystem(m_mounts, m_resolved);
    }
    return NameKey(JoinPath(m_resolvedKey, name), m_rules);
}
