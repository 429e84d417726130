#pragma once
#include <string>

// Joins with exactly one "/"; nothing is added or removed ("/" + "Disk001"
// gives "//Disk001", which the system reads as "/Disk001").
std::string JoinPath(const std::string& folder, const std::string& name);

// The part of path behind the last "/", or the whole path when it has none.
// A backslash or colon is an ordinary character of a Linux file name.
std::string FileNameOf(const std::string& path);

// The folder part of path: "." when it has no "/", "/" for a file in the root.
std::string FolderOf(const std::string& path);
