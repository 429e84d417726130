#pragma once
#include <cstdint>
#include <string>

#include "system/FileId.h"

// Size of the file at path in bytes, or -1 when it may not be read or cannot
// be measured, or is no regular file. Reads no content and changes nothing;
// on Linux it does not even open the file.
std::int64_t FileSizeByName(const std::string& path);

// The same, also telling which file was measured (left untouched when the
// result is -1), so the job needs no second look at the file.
std::int64_t FileSizeByName(const std::string& path, TFileId* id);
