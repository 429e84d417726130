#pragma once
// What the file system that holds a folder is like: how it names files, how
// much it still takes and in what units, how its copies reach the medium.
// The run plans with these facts; it never asks which system it is on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/FsResult.h"

// What a file system accepts as a file name.
struct TNameRules {
    // FAT, exFAT and NTFS refuse \ / : * ? " < > |, control characters and a
    // trailing dot or blank; on Linux file systems these are ordinary.
    bool WindowsNames = false;
    // Two names that differ only in case name the same file.
    bool IgnoresCase = false;
    std::size_t MaxNameBytes = 255;
    std::size_t MaxNameUtf16 = 0;  // 0: no limit in UTF-16 units
};

// How a file system stores folders: what a folder and the entry naming a file
// in it take of the space.
enum class TFolderCost {
    None,   // kept in memory (tmpfs): folders take no space
    Linux,  // one unit per folder; an entry takes 8 bytes and the name, in steps of 4
    Fat,    // one unit per folder; an entry takes 32 bytes and 32 per 13 UTF-16 units, plus 32
};

// Whether the file system that holds folder is FAT or exFAT: players read
// its folders in the order their entries stand on the disk, and it gives a
// file its clusters as the data arrive, so copies written side by side
// interleave theirs.
bool IsFatOrExfat(const std::string& folder);

// The naming rules of the file system that holds folder, by its type (the
// mount table's type for FUSE mounts) and, on Linux file systems, a
// case-folding folder.
TNameRules NameRulesOf(const std::string& folder);

// The space the user may still fill on the file system that holds folder
// (without the root reserve), and the unit it allocates in. FreeBytes is -1
// when it cannot be told (Unknown then says why), and at most INT64_MAX
// whatever the file system reports. Files and folders may run out before
// the bytes: a file system with a fixed number of inodes (ext4, tmpfs)
// tells how many it can still make, and a FAT folder holds 65,536 entries.
struct TFreeSpace {
    std::int64_t FreeBytes = -1;
    std::int64_t Unit = 1;
    TFolderCost Folders = TFolderCost::Linux;
    TJobText Unknown;                // the system's words, or the file layer's own
    std::int64_t FreeFiles = -1;     // files and folders it can still make; -1: it sets no such limit
    std::int64_t MaxEntryBytes = 0;  // of the entries naming a folder's files (TFolderCost::Fat); 0: no limit
};
// A FAT folder's 65,536 entries of 32 bytes, less "." and "..".
inline constexpr std::int64_t kFatFolderEntryBytes = std::int64_t{65536 - 2} * 32;
TFreeSpace FreeSpaceOf(const std::string& folder);

// Why nothing can be written into folder, as the system says it, without
// writing anything: a file system mounted read-only, or no right to write
// there. ok where a write may be tried.
TFsResult WriteRefusal(const std::string& folder);

// The largest file the file system that holds folder can take: 4 GiB - 1 on
// FAT32, no limit (INT64_MAX) elsewhere.
std::int64_t MaxFileBytesOf(const std::string& folder);

// How a destination's copies reach its medium. A FUSE driver of its own
// ("fuse.*": fusefat, sshfs) never sees the kernel's syncfs: only an fsync
// of each file reaches it, and the device it writes to is flushed by the
// system-wide sync alone. Kernel file systems and "fuseblk" mounts, whose
// device the kernel knows, are flushed by syncfs.
enum class TFlushMethod { FileSystem, EachCopy };
TFlushMethod FlushMethodOfMountType(const std::string& mountType);
TFlushMethod FlushMethodOf(const std::string& folder);

// folder with every link and "." or ".." resolved, or as given when it
// cannot be resolved; two spellings of one existing folder give one text.
std::string CanonicalFolder(const std::string& folder);

// The file a link at path leads to, with every link resolved; empty when
// path is no link (on Windows: when resolving it changes nothing). Safe on
// any thread.
std::string LinkTargetOf(const std::string& path);
