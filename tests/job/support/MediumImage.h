#pragma once
// Reads the folder tree of a FAT32 or exFAT image as it stands on the disk:
// each folder's entries in the order of its directory, and whether each
// file's clusters follow one another. What a player and a defragmenter see,
// not what a driver chooses to show.

#include <cstdint>
#include <string>
#include <vector>

struct TImageEntry {
    std::string Name;
    bool Folder = false;
    std::uint64_t Bytes = 0;
    std::uint32_t Clusters = 0;        // taken by the file
    bool OnePiece = true;              // its clusters follow one another (exFAT: NoFatChain, or a chain without a jump)
    bool NoFatChain = false;           // exFAT: the entry says the clusters are contiguous
    std::vector<TImageEntry> Entries;  // a folder's, in on-disk order, "." and ".." left out
    // A file's clusters, in order, and, where asked for, its bytes as a
    // driver reads them (exFAT: zeros past the valid data length).
    std::vector<std::uint32_t> ClusterList;
    std::string Content;
    // exFAT: every cluster of the file is marked as used in the allocation
    // bitmap (FAT32 keeps its allocation in the chains themselves).
    bool Allocated = true;
};

// The root folder of the image's file system (FAT32 or exFAT, told by its
// boot sector); false with why when the image cannot be read as either.
// exFAT entry sets whose checksum is wrong are left out, as drivers do.
bool ReadImageTree(const std::string& image, TImageEntry& root, std::string& why);
// The same for an image in memory, with every file's Content where asked.
bool ReadImageBytes(const std::string& image, TImageEntry& root, std::string& why, bool contents = false);

// The entry at path ("Disk001/Album002"), or null.
const TImageEntry* FindEntry(const TImageEntry& root, const std::string& path);
