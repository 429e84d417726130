#pragma once
// What one disk folder may still take.
//
// For a fixed medium a copy costs its bytes, as on the disc it is burnt to.
// For the free space of the destination a copy costs what the file system
// allocates: its bytes rounded up to whole allocation units, and each folder
// one unit, more when the entries naming its files outgrow it. Counted so,
// no copy onto a freshly formatted stick fails for lack of space.

#include <cstdint>
#include <map>
#include <string>

#include "system/Volume.h"

class TSpaceBudget {
public:
    // A disk folder of capacity bytes, nothing else counted.
    static TSpaceBudget Fixed(std::int64_t capacity);
    // freeBytes of a file system that allocates in units of unit bytes,
    // which can make freeFiles more files and folders (-1: no limit) and
    // names at most maxEntryBytes of entries in a folder (0: no limit).
    static TSpaceBudget Allocated(std::int64_t freeBytes, std::int64_t unit, TFolderCost folders,
                                  std::int64_t freeFiles = -1, std::int64_t maxEntryBytes = 0);
    static TSpaceBudget Allocated(const TFreeSpace& space);

    // Counts a new folder and its entry in parent (empty: none of ours).
    void OpenFolder(const std::string& folder, const std::string& parent);

    // Whether a file of bytes named name still fits into folder.
    bool Fits(std::int64_t bytes, const std::string& folder, const std::string& name) const;

    // Takes a file of bytes named name into folder when it fits; false
    // takes nothing.
    bool Take(std::int64_t bytes, const std::string& folder, const std::string& name);

private:
    struct TFolder {
        std::int64_t EntryBytes = 0;  // of the entries that name its files
        std::int64_t Units = 1;       // allocated for them
    };
    // What naming name in folder and storing bytes of content cost.
    struct TCost {
        std::int64_t Bytes = 0;       // all of it, the folder's new units included
        std::int64_t MoreUnits = 0;   // the folder needs for its entries
        std::int64_t EntryBytes = 0;  // of the folder's entries, name's included
    };
    TCost CostOf(std::int64_t bytes, const std::string& folder, const std::string& name) const;
    bool Allows(const TCost& cost) const;
    void Charge(const std::string& folder, const TCost& cost);

    std::int64_t m_remaining = 0;
    std::int64_t m_unit = 0;  // 0: a fixed medium
    TFolderCost m_folderCost = TFolderCost::None;
    std::int64_t m_filesLeft = -1;  // -1: not counted
    std::int64_t m_maxEntryBytes = 0;
    std::map<std::string, TFolder> m_folders;
};

// The room a folder takes beyond its first unit to name entries files whose
// names are as long as name, on the file system space tells of.
std::int64_t FolderRoomFor(std::int64_t entries, const std::string& name, const TFreeSpace& space);
