#pragma once
// What the Windows file layer decides by itself, for its tests.

#include <string>

// Whether a volume's file-system name, as GetVolumeInformationW gives it
// ("NTFS", "FAT", "FAT32", "exFAT", ...), is FAT or exFAT.
bool IsFatFileSystemName(const std::wstring& name);
