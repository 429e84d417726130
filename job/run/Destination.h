#pragma once
// The destination folder of one run and what its file system allows. The
// folder is held open from the run's start to its end: everything is made
// relative to it, so nothing lands elsewhere should its path come to lead
// elsewhere.

#include <cstdint>
#include <memory>
#include <string>

#include "CopyJob.h"
#include "run/Names.h"
#include "run/SpaceBudget.h"
#include "run/FileKey.h"
#include "system/FolderHandle.h"
#include "system/Volume.h"

struct TDestination {
    TFolderRef Folder;
    TNameRules Names;
    std::unique_ptr<TFileKeys> FileKeys;
    bool FlushEachCopy = false;     // its copies are flushed one by one
    bool OneWriter = false;         // one copy's data written at a time (FAT, exFAT)
    std::int64_t MaxFileBytes = 0;  // the largest file it holds
    TFreeSpace FreeSpace;           // what it can still take, where the run fills it
    // The room that the copies earlier runs left take in its disk folders:
    // space the run may have once they are replaced.
    std::int64_t ReplaceableBytes = 0;
};

// Whether the run fills the destination's free space instead of media of a fixed size.
bool FillsFreeSpace(const TJobSettings& settings);

// Why a destination cannot take a run: the warning, and the status after it.
struct TRefusal {
    TJobText Warning;  // empty: the destination is usable
    TJobText Status;
};

// Opens the settings' destination into destination, and tries a write
// there, so a medium that takes nothing is told before anything is tried.
TRefusal OpenDestination(const TJobSettings& settings, TDestination& destination);

// The room of one empty disk folder.
TSpaceBudget DiskBudget(const TJobSettings& settings, const TFreeSpace& freeSpace);

// The free space of destination once the copies of earlier runs are
// replaced: what a file may need at most to be copied at all.
TFreeSpace FreeSpaceAtMost(const TDestination& destination);
