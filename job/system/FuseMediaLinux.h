#pragma once
// The devices and images the driver of a FUSE mount reads and writes
// (exfat-fuse, ntfs-3g, fusefat): what the system caches of them is the
// medium's data on its way, which a flush or a read-back has to pass.

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "system/MountTable.h"

// Whether a file is one a driver may keep a file system on.
bool IsDeviceOrImage(const struct stat& st);

// The devices and images of the FUSE mount: the one the mount table names,
// or else those its driver's processes hold open; none known where neither
// tells (another user's driver, which hides its files).
std::optional<std::vector<std::string>> MediaOfFuseMount(const TMount& mount);
