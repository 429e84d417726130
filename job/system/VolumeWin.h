#pragma once
// What the Windows volume facts share with the rest of its file layer, and
// decide by themselves for their tests.

#include <string>

// Whether a volume's file-system name, as GetVolumeInformationW gives it
// ("NTFS", "FAT", "FAT32", "exFAT", ...), is FAT or exFAT.
bool IsFatFileSystemName(const std::wstring& name);

// The root of the volume that holds path ("C:\", "\\server\share\"); empty
// when it cannot be told.
std::wstring VolumeOf(const std::string& path);
