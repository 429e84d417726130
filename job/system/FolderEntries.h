#pragma once
// What a folder held open holds, seen as it is (a link is a link, never what
// it leads to), and the removal of single entries in it: for a run that
// clears away what an earlier run left.

#include <cstdint>
#include <string>
#include <vector>

#include "system/FolderHandle.h"
#include "system/FsResult.h"

struct TFolderEntry {
    enum class TKind {
        File,    // a regular file
        Folder,  // a real folder, no link to one
        Other,   // a link, a junction, a device, a pipe
    };
    std::string Name;
    TKind Kind = TKind::Other;
    std::int64_t Bytes = 0;  // of a file
};

// Every entry of folder but "." and "..", hidden ones too, in the order read.
TFsResult ListEntries(const TFolderHandle& folder, std::vector<TFolderEntry>& entries);

// Removes the entry name of folder that is no folder (a link goes itself,
// not what it leads to).
TFsResult RemoveFileIn(const TFolderHandle& folder, const std::string& name);

// Removes the folder name of folder when it is empty, and fails when it is
// not. On Windows a folder still held open goes only when its last handle
// does, so a handle of it is let go first.
TFsResult RemoveFolderIn(const TFolderHandle& folder, const std::string& name);
