#pragma once
// What a destination's file system accepts as a file name, and the copy names
// that follow from it. Pure text work: the file layer decides which rules a
// folder has (NameRulesOf in system/Volume.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/Volume.h"

// name as the file system takes it: each refused character (and each byte
// that is no UTF-8) becomes "_", and a name too long loses characters from
// the middle of what follows keepPrefix bytes, in front of its extension.
// The prefix and the extension stay whole.
std::string MediumSafeName(const std::string& name, const TNameRules& rules, std::size_t keepPrefix = 0);

// A key under which names that the rules treat as one file are equal.
std::string NameKey(std::string_view name, const TNameRules& rules);

// The length of name in UTF-16 units, as FAT, exFAT and NTFS count it; a
// byte that is no UTF-8 counts as one.
std::size_t Utf16Length(std::string_view name);

// The numbered names a run gives: "001_" in front of a copy's name (at least
// three digits, never cut: "1000_"), the disk folder destination/Disk001 and
// the album folder Disk001/Album001.
std::string NumberPrefix(std::int32_t number);
std::string DiskFolder(const std::string& destination, std::int32_t diskNo);
std::string AlbumFolder(const std::string& diskFolder, std::int32_t albumNo);
