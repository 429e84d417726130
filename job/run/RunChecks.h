#pragma once
// What a run looks at in its destination before it writes, and what a
// stopped run tidies up there.

#include <cstdint>
#include <string>

// Files below the disk folders (Disk001, Disk002, ...: "Disk" and three or
// more digits) that destination already holds, album folders included.
// Temporary files of killed runs and what cannot be read count as nothing.
std::int64_t FilesInDiskFolders(const std::string& destination);

// Removes folder when it is empty; returns
// whether it is gone (false: it holds something, or it could not be removed).
bool RemoveFolderIfEmpty(const std::string& folder);

// The questions before copying, each ending in "Trotzdem kopieren?".
std::string CapacityQuestion(std::int64_t freeBytes, std::int64_t capacity);
std::string DiskFoldersQuestion(std::int64_t files);
