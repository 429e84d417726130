#pragma once
// The Linux side of the size probe, for callers that hold a folder open.

#include <cstdint>

#include "system/FileId.h"

// FileSizeByName for name in the folder open at folder (AT_FDCWD: name is a
// path); statFlags as fstatat takes them (AT_SYMLINK_NOFOLLOW: a link in
// name's place is no file).
std::int64_t FileSizeAt(int folder, const char* name, int statFlags, TFileId* id);
