#pragma once
// The file-system operations the copy job needs. Each returns what failed and
// why, so the job decides what the user sees.

#include <functional>
#include <string>

#include "FileId.h"

struct FsResult {
    bool ok = true;
    std::string error;     // the system's reason when !ok
    int code = 0;          // errno when !ok; 0 when the caller's check refused
    bool refused = false;  // the copy was not made because mayReplace said no
};

// Whether path leads to an existing folder (a link to one counts).
bool IsFolder(const std::string& path);

// Makes one folder level, never missing parents. An existing folder is success.
FsResult CreateFolder(const std::string& path);

// Asked about the file that already sits at a copy's target; false keeps it
// and the copy fails with refused set.
using ReplaceCheck = std::function<bool(const TFileId& existing)>;

// Copies content, permission bits and modification time; replaces an existing
// target atomically, and leaves no file at target when it fails. Holes of a
// sparse source stay holes.
FsResult CopyFileReplacing(const std::string& source, const std::string& target,
                           const ReplaceCheck& mayReplace = {});
