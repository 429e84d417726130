#pragma once
#include <filesystem>
#include <string>

// The platform's path rule. On Linux the separator is "/"; on Windows "\",
// and "/" counts as one too when a path is taken apart.

// Joins with a separator between; nothing is removed. On Linux "/" +
// "Disk001" gives "//Disk001", which the system reads as "/Disk001"; on
// Windows a folder that ends in a separator (a drive root, "C:\") gets no
// second one: "C:\Disk001".
std::string JoinPath(const std::string& folder, const std::string& name);

// The part of path behind the last separator, or the whole path when it has
// none. On Linux a backslash or colon is an ordinary character of a name.
std::string FileNameOf(const std::string& path);

// The folder part of path: "." when it has no separator, the root itself
// ("/", "C:\") for a file in a root.
std::string FolderOf(const std::string& path);

// Whether path names a place independent of the current folder (and, on
// Windows, of the current drive): "/..." on Linux; "C:\..." or a UNC path
// "\\server\share..." on Windows.
bool IsAbsolutePath(const std::string& path);

// path as std::filesystem takes it: the job's paths are the system's bytes on
// Linux and UTF-8 on Windows.
std::filesystem::path NativePath(const std::string& path);
