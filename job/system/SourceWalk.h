#pragma once
// The files a selected folder of the source list stands for: every file below
// it that the list would show, folder by folder in the list's order. Plain
// C++; the platform lists a folder (SourceWalkLinux.cpp, SourceWalkWin.cpp).

#include <cstdint>
#include <functional>
#include <memory>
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

// A folder the walk has read. On Linux it stays open while its subfolders
// are read and its files measured, relative to it: a file then costs the
// kernel the look-up of its name, not of every folder on its path.
struct TWalkedFolder {
    std::string Path;                // as the walk reached it
    std::string Resolved;            // Path with every link resolved; empty: not known
    std::vector<std::string> Links;  // of its names, those that are links, sorted (Linux)
    std::intptr_t Handle = -1;       // Linux: a descriptor of it; -1: none held
    TWalkedFolder() = default;
    ~TWalkedFolder();  // lets the handle go
    TWalkedFolder(const TWalkedFolder&) = delete;
    TWalkedFolder& operator=(const TWalkedFolder&) = delete;
};
using TWalkedFolderRef = std::shared_ptr<const TWalkedFolder>;

// The files of one folder as the walk hands them on.
struct TWalkedFiles {
    TWalkedFolderRef Folder;
    std::vector<std::string> Paths;  // in the list's order
};

// Files of a walk drawn together, with the folders they lie in held.
struct TWalkedBatch {
    std::vector<std::string> Paths;             // in the order walked
    std::vector<const TWalkedFolder*> Folders;  // of each path
    std::vector<TWalkedFolderRef> Held;         // each of those once

    void Clear()  // lets the folders go
    {
        Paths.clear();
        Folders.clear();
        Held.clear();
    }
};

// Reads the folder name in parent, or the folder at the path name when
// parent is null, as ListFolder does; keepOpen holds it open (where the
// system allows) for its subfolders and files. Null, with the system's
// reason, when it cannot be read.
TWalkedFolderRef ReadWalkedFolder(const TWalkedFolder* parent, const std::string& name, bool keepOpen,
                                  TFolderListing& listing, std::string& reason);

// The size of the file at path as FileSizeByName gives it (-1: no regular
// file we may read), which file it is, and, where path is a link, the file
// it leads to (LinkTargetOf); left alone otherwise. folder: where the walk
// found it, if it did, so it is measured relative to that folder.
std::int64_t MeasureFile(const TWalkedFolder* folder, const std::string& path, TFileId& id, std::string& linkTarget);

// The platform's part of MeasureFile: path, found in folder and no link
// there, measured relative to folder; -1 when that cannot tell (then path
// is measured as any other).
std::int64_t MeasureInFolder(const TWalkedFolder& folder, const std::string& path, TFileId& id);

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
    void Skip(const TFileId& folder) { m_walked.Insert(folder); }

    // Appends every file below folder to files, each folder's subfolders
    // (walked in turn) before its own files, both in the list's order.
    // False when folder itself cannot be read (counted as unreadable).
    bool Walk(const std::string& folder, std::vector<std::string>& files);
    // The same, handing each folder's files (their paths, in the list's
    // order, with the folder held) to take as soon as they are known: a
    // large tree's paths need not all be held at once.
    bool Walk(const std::string& folder, const std::function<void(TWalkedFiles& files)>& take);
    // The same in batches, for a caller that works on the files beside the
    // walk: Begin reads folder (false as Walk gives it); each Next walks on
    // until batch (emptied first) holds files paths, or files from
    // kHeldFolders folders (each held open until the batch is emptied), or
    // the walk is done or stopped; false when nothing was left. A folder's
    // files may be split between two batches; keep takes out of each
    // folder's paths, before they are drawn, those not wanted.
    static constexpr std::size_t kHeldFolders = 24;
    bool Begin(const std::string& folder);
    bool Next(TWalkedBatch& batch, std::size_t files, const std::function<void(std::vector<std::string>&)>& keep);

    // Folders that could not be read, the selected ones included, and the
    // first of them with the system's reason ("path: reason").
    std::int32_t Unreadable() const { return m_unreadable; }
    // What the walks have found so far; progress hears of it only at each
    // subfolder, the files of a selected folder itself come with its end.
    const TProgress& Counts() const { return m_counts; }
    const std::string& FirstUnreadable() const { return m_firstUnreadable; }

private:
    // A folder being walked: its subfolders are walked in turn, then its
    // files handed on.
    struct TFrame {
        TWalkedFolderRef Folder;
        std::vector<std::string> Folders;
        std::vector<std::string> Files;
        std::size_t Next = 0;  // of Folders, the next to walk
    };

    TWalkedFolderRef Open(const TWalkedFolder* parent, const std::string& name, std::size_t depth,
                          TFolderListing& listing);
    void Push(TWalkedFolderRef folder, TFolderListing& listing);
    // Walks on to the next folder with files; false when there is none or
    // the walk was stopped.
    bool NextFolder(TWalkedFiles& found);

    TNameOrder m_order;
    std::function<bool()> m_stop;
    std::function<void(const TProgress&)> m_progress;
    TFileIdSet m_walked;
    // A stack instead of recursion: a deep tree must not end the thread's stack.
    std::vector<TFrame> m_stack;
    TWalkedFiles m_drawing;  // the folder Next draws from, and how far
    std::size_t m_drawn = 0;
    TProgress m_counts;
    std::int32_t m_unreadable = 0;
    std::string m_firstUnreadable;
};

// The identity of folder, links followed; false when it cannot be had.
bool FolderIdOf(const std::string& folder, TFileId& id);
