#pragma once
// What a run looks at in its destination before it writes, what it clears
// away there when the user asks for a fresh set, and what a stopped run
// tidies up there.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/FileCopy.h"
#include "system/FolderHandle.h"
#include "text/JobText.h"

// What earlier runs left below the disk folders (Disk001, Disk002, ...:
// "Disk" and three or more digits) of a destination. Links are never
// followed; temporary files of killed runs and what cannot be read count as
// nothing.
struct TEarlierCopies {
    std::int64_t Files = 0;   // every file below the disk folders, in album folders and others too
    std::int32_t Copies = 0;  // of them the numbered copies in disk and album folders, which Ersetzen removes
    std::int64_t Bytes = 0;   // the room of those copies, each rounded up to unit
};
TEarlierCopies FindEarlierCopies(const TFolderHandle& destination, std::int64_t unit);

// Whether name is that of a copy a run made: a number of three or more
// digits and an underscore ("001_Song.mp3", "1000_Song.mp3").
bool IsRunCopyName(const std::string& name);

// Removes the numbered copies (IsRunCopyName) in the disk folders of
// destination and in their album folders (Album001, ...), then those album
// and disk folders that are empty; nothing else, ever. Stops at the first
// copy or folder it cannot remove, or at a stop request. Where aside is a
// staging folder, the copies are set aside into it (SetAside) instead, and
// go when SetAside is dropped: FAT and exFAT may write a freed room to the
// medium before the removal of the name on it.
struct TRemoval {
    std::int32_t Removed = 0;  // copies
    std::string Failed;        // the first that could not be removed, "path: reason"; empty: none
    std::vector<std::unique_ptr<TStagedCopy>> SetAside;
};
TRemoval RemoveEarlierCopies(const TFolderHandle& destination, const std::atomic<bool>& stop,
                             const TFolderRef& aside = nullptr);

// Removes folder when it is empty; returns
// whether it is gone (false: it holds something, or it could not be removed).
bool RemoveFolderIfEmpty(const std::string& folder);

// The questions before copying. The capacity question ends in "Trotzdem
// kopieren?"; the disk folders' one offers Ersetzen, Hinzufügen and Abbrechen.
TJobText CapacityQuestion(std::int64_t freeBytes, std::int64_t capacity);
TJobText DiskFoldersQuestion(std::int64_t files, std::int32_t copies);
