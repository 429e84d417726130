#pragma once
// Keys that tell whether two paths lead to one file by what the file is, not
// by how the path is spelt: a link, a link to a folder or a second mount of
// the same file system (a bind mount) give the key of the file itself.

#include <string>
#include <string_view>
#include <vector>

#include "run/Names.h"
#include "system/MountTable.h"

class TFileKeys {
public:
    // rules: how the destination compares names (case), which decides
    // whether two keys on its file system are one file. The mount table is
    // read here, once.
    explicit TFileKeys(const TNameRules& rules);

    // The file a link at path leads to, with every link resolved; empty when
    // path is no link. Safe on any thread.
    static std::string LinkTarget(const std::string& path);
    // The key of an existing file: every link on its way resolved, its own
    // name too when it is a link (linkTarget: what LinkTarget gave for path).
    // resolvedFolder: path's folder with its links resolved, where the
    // caller knows it already; empty: resolved here.
    std::string OfFile(const std::string& path, const std::string& linkTarget, std::string_view resolvedFolder = {});
    // The key of name in folder, whether a file has that name or not: the
    // folder resolved, the name as given.
    std::string OfName(const std::string& folder, const std::string& name);

    // Where a resolved path lies: the file system (device numbers of the
    // mount table) and the path inside it (the mount's root field followed
    // by the rest of the path). Two mounts of one file system give one
    // answer. Exposed for the tests.
    static std::string InFileSystem(const std::vector<TMount>& mounts, const std::string& resolved);

private:
    // The same for a folder whose links are resolved already.
    std::string OfResolvedName(std::string_view resolved, const std::string& name);

    TNameRules m_rules;
    std::vector<TMount> m_mounts;
    std::string m_folder;  // the last folder resolved, and what it resolved to
    std::string m_folderResolved;
    std::string m_resolved;  // the last resolved folder, and its key
    std::string m_resolvedKey;
};
