#pragma once
#include <cstdint>
#include <string>

#include "FileId.h"

// Size of the file at path in bytes, or -1 when it cannot be opened read-only
// or measured, or is no regular file. Reads no content and changes nothing.
std::int64_t FileSizeByName(const std::string& path);

// The same single open, also telling which file was measured (left untouched
// when the result is -1), so the job needs no second look at the file.
std::int64_t FileSizeByName(const std::string& path, TFileId* id);
