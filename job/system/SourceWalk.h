#pragma once
// The files a selected folder of the source list stands for: every file below
// it that the list would show, folder by folder in the list's order. Plain
// C++; the platform lists a folder (SourceWalkPosix.cpp, SourceWalkWin.cpp).

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "system/FileId.h"

// One folder as the source list shows it: names that begin with a dot (and,
// on Windows, hidden ones) are left out, and so is whatever is neither a
// file nor a folder (a link that leads nowhere, a device, a pipe). A link is
// what it leads to.
struct TFolderListing {
    TFileId Id;                        // of the folder itself, links followed
    std::vector<std::string> Folders;  // names, in the order read
    std::vector<std::string> Files;
};

// Reads folder; false with the system's reason when it cannot be read.
bool ListFolder(const std::string& folder, TFolderListing& listing, std::string& reason);

// Orders names in place as the source list orders a folder's names.
using TNameOrder = std::function<void(std::vector<std::string>& names)>;

// Natural order, for a list that has no order of its own to give: digit runs
// by their value ("Track 2" before "Track 10"), the rest by its bytes with
// ASCII letters folded to lower case.
void NaturalOrder(std::vector<std::string>& names);

// Walks selected folders one after the other. A folder reached a second way
// (a link to a parent, a bind mount, a folder selected twice) is walked once.
class TSourceWalk {
public:
    struct TProgress {
        std::int32_t FoldersWalked = 0;  // below the selected folders so far
        std::int32_t FoldersFound = 0;   // below them, walked or waiting
        std::int32_t FilesFound = 0;
    };

    // order sorts each folder's names; stop is asked between two folders;
    // progress hears of each folder walked.
    TSourceWalk(TNameOrder order, std::function<bool()> stop, std::function<void(const TProgress&)> progress);

    // Folders that are left out with all below them, by identity (the disk
    // folders a run writes into).
    void Skip(const TFileId& folder) { m_walked.insert(folder); }

    // Appends every file below folder to files, each folder's subfolders
    // (walked in turn) before its own files, both in the list's order.
    // False when folder itself cannot be read (counted as unreadable).
    bool Walk(const std::string& folder, std::vector<std::string>& files);
    // The same, handing each folder's files (their paths, in the list's
    // order) to take as soon as they are known: a large tree's paths need
    // not all be held at once.
    bool Walk(const std::string& folder, const std::function<void(std::vector<std::string>& files)>& take);

    // Folders that could not be read, the selected ones included, and the
    // first of them with the system's reason ("path: reason").
    std::int32_t Unreadable() const { return m_unreadable; }
    // What the walks have found so far; progress hears of it only at each
    // subfolder, the files of a selected folder itself come with its end.
    const TProgress& Counts() const { return m_counts; }
    const std::string& FirstUnreadable() const { return m_firstUnreadable; }

private:
    bool Open(const std::string& folder, TFolderListing& listing);

    TNameOrder m_order;
    std::function<bool()> m_stop;
    std::function<void(const TProgress&)> m_progress;
    std::set<TFileId> m_walked;
    TProgress m_counts;
    std::int32_t m_unreadable = 0;
    std::string m_firstUnreadable;
};

// The identity of folder, links followed; false when it cannot be had.
bool FolderIdOf(const std::string& folder, TFileId& id);
