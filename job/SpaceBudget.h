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

// How a file system stores folders: what a folder and the entry naming a file
// in it take of the space.
enum class TFolderCost {
    None,   // kept in memory (tmpfs): folders take no space
    Linux,  // one unit per folder; an entry takes 8 bytes and the name, in steps of 4
    Fat,    // one unit per folder; an entry takes 32 bytes and 32 per 13 UTF-16 units, plus 32
};

class TSpaceBudget {
public:
    // A disk folder of capacity bytes, nothing else counted.
    static TSpaceBudget Fixed(std::int64_t capacity);
    // freeBytes of a file system that allocates in units of unit bytes.
    static TSpaceBudget Allocated(std::int64_t freeBytes, std::int64_t unit, TFolderCost folders);

    std::int64_t Remaining() const { return m_remaining; }

    // What the content of a file of bytes takes.
    std::int64_t ContentCost(std::int64_t bytes) const;

    // Counts a new folder and its entry in parent (empty: none of ours).
    void OpenFolder(const std::string& folder, const std::string& parent);

    // Takes a file of bytes named name into folder when it fits; false
    // takes nothing.
    bool Take(std::int64_t bytes, const std::string& folder, const std::string& name);

private:
    struct TFolder {
        std::int64_t EntryBytes = 0;  // of the entries that name its files
        std::int64_t Units = 1;       // allocated for them
    };
    // The units folder needs more once it also names name.
    std::int64_t MoreUnitsFor(const std::string& folder, const std::string& name, std::int64_t* entryBytes) const;

    std::int64_t m_remaining = 0;
    std::int64_t m_unit = 0;  // 0: a fixed medium
    TFolderCost m_folderCost = TFolderCost::None;
    std::map<std::string, TFolder> m_folders;
};
