#pragma once
// The file-system operations the copy job needs. Each returns what failed and
// why, so the job decides what the user sees.

#include <string>

struct FsResult {
    bool ok = true;
    std::string error;  // the system's reason when !ok
};

// Makes one folder level, never missing parents. An existing folder is success.
FsResult CreateFolder(const std::string& path);

// Copies content, permission bits and modification time; replaces an existing
// target atomically, and leaves no file at target when it fails.
FsResult CopyFileReplacing(const std::string& source, const std::string& target);
