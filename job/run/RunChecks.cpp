#include "run/RunChecks.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "run/RunProgress.h"
#include "system/FolderEntries.h"
#include "system/Leftovers.h"
#include "system/Paths.h"

namespace fs = std::filesystem;

namespace {

// "Disk" or "Album" and three or more digits, as the run names them.
bool IsNumberedFolderName(const std::string& name, const std::string& word)
{
    if (name.size() < word.size() + 3 || name.compare(0, word.size(), word) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(word.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDiskFolderName(const std::string& name)
{
    return IsNumberedFolderName(name, "Disk");
}

bool IsAlbumFolderName(const std::string& name)
{
    return IsNumberedFolderName(name, "Album");
}

// What cannot be read counts as nothing.
std::vector<TFolderEntry> EntriesOf(const TFolderHandle& folder)
{
    std::vector<TFolderEntry> entries;
    ListEntries(folder, entries);
    return entries;
}

// The subfolder of folder that entry is, held open; null for a link or a file.
TFolderRef Subfolder(const TFolderHandle& folder, const TFolderEntry& entry)
{
    TFsResult why;
    return entry.Kind == TFolderEntry::TKind::Folder ? TFolderHandle::OpenExisting(folder, entry.Name, why) : nullptr;
}

// Files below folder, in every folder but links.
std::int64_t FilesBelow(const TFolderHandle& folder)
{
    std::int64_t files = 0;
    for (const TFolderEntry& entry : EntriesOf(folder)) {
        if (entry.Kind == TFolderEntry::TKind::File && !IsTempName(entry.Name))
            ++files;
        else if (const TFolderRef below = Subfolder(folder, entry))
            files += FilesBelow(*below);
    }
    return files;
}

void CountCopies(const std::vector<TFolderEntry>& entries, std::int64_t unit, TEarlierCopies& earlier)
{
    for (const TFolderEntry& entry : entries) {
        if (entry.Kind == TFolderEntry::TKind::File && IsRunCopyName(entry.Name)) {
            ++earlier.Copies;
            earlier.Bytes += (entry.Bytes + unit - 1) / unit * unit;
        }
    }
}

// Calls visit(disk folder's name, the folder held open, which it may let
// go) for each disk folder of destination, until it returns false.
template <typename TVisit> void ForEachDiskFolder(const TFolderHandle& destination, TVisit visit)
{
    for (const TFolderEntry& entry : EntriesOf(destination)) {
        if (!IsDiskFolderName(entry.Name))
            continue;
        if (TFolderRef disk = Subfolder(destination, entry); disk && !visit(entry.Name, disk))
            return;
    }
}

// Removes the numbered copies among entries of folder; false at a stop, or
// with failed set at the first that cannot be removed.
bool RemoveCopiesIn(const TFolderHandle& folder, const std::vector<TFolderEntry>& entries,
                    const std::atomic<bool>& stop, const TFolderRef& aside, TRemoval& removal)
{
    for (const TFolderEntry& entry : entries) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        if (entry.Kind != TFolderEntry::TKind::File || !IsRunCopyName(entry.Name))
            continue;
        TFsResult removed;
        if (aside)
            removed =
                SetAside(folder, entry.Name, *removal.SetAside.emplace_back(std::make_unique<TStagedCopy>(aside)));
        else
            removed = RemoveFileIn(folder, entry.Name);
        if (!removed.ok) {
            removal.Failed = JoinPath(folder.Path(), entry.Name) + ": " + removed.error;
            return false;
        }
        ++removal.Removed;
    }
    return true;
}

// Removes the folder name of parent, held as folder, when nothing is left
// in it, and lets folder go; false, with failed set, when it is empty and
// cannot be removed.
bool RemoveIfEmptyIn(const TFolderHandle& parent, const std::string& name, TFolderRef& folder, TRemoval& removal)
{
    const bool empty = EntriesOf(*folder).empty();
    const std::string path = folder->Path();
    folder.reset();  // Windows removes a folder held open only when it is let go
    if (!empty)
        return true;
    if (const TFsResult removed = RemoveFolderIn(parent, name); !removed.ok) {
        removal.Failed = path + ": " + removed.error;
        return false;
    }
    return true;
}

}  // namespace

bool IsRunCopyName(const std::string& name)
{
    const std::size_t digits = name.find_first_not_of("0123456789");
    return digits != std::string::npos && digits >= 3 && name[digits] == '_';
}

TEarlierCopies FindEarlierCopies(const TFolderHandle& destination, std::int64_t unit)
{
    unit = std::max<std::int64_t>(unit, 1);
    TEarlierCopies earlier;
    ForEachDiskFolder(destination, [&](const std::string&, TFolderRef& disk) {
        earlier.Files += FilesBelow(*disk);
        const std::vector<TFolderEntry> entries = EntriesOf(*disk);
        CountCopies(entries, unit, earlier);
        for (const TFolderEntry& entry : entries) {
            if (IsAlbumFolderName(entry.Name))
                if (const TFolderRef album = Subfolder(*disk, entry))
                    CountCopies(EntriesOf(*album), unit, earlier);
        }
        return true;
    });
    return earlier;
}

TRemoval RemoveEarlierCopies(const TFolderHandle& destination, const std::atomic<bool>& stop, const TFolderRef& aside)
{
    TRemoval removal;
    ForEachDiskFolder(destination, [&](const std::string& diskName, TFolderRef& disk) {
        const std::vector<TFolderEntry> entries = EntriesOf(*disk);
        // The album folders first: they lie in the disk folder.
        for (const TFolderEntry& entry : entries) {
            if (!IsAlbumFolderName(entry.Name))
                continue;
            TFolderRef album = Subfolder(*disk, entry);
            if (album
                && (!RemoveCopiesIn(*album, EntriesOf(*album), stop, aside, removal)
                    || !RemoveIfEmptyIn(*disk, entry.Name, album, removal)))
                return false;
        }
        return RemoveCopiesIn(*disk, entries, stop, aside, removal)
            && RemoveIfEmptyIn(destination, diskName, disk, removal);
    });
    return removal;
}

bool RemoveFolderIfEmpty(const std::string& folder)
{
    std::error_code error;
    const fs::path path = NativePath(folder);
    if (!fs::is_directory(path, error) || !fs::is_empty(path, error) || error)
        return false;
    return fs::remove(path, error) && !error;
}

TJobText CapacityQuestion(std::int64_t freeBytes, std::int64_t capacity)
{
    return TJobText::Words(
        "Am Ziel sind nur %1 frei, das Medium fasst %2.\nMit \"Free space at destination\" wird "
        "nur der freie Platz gefüllt.\nTrotzdem kopieren?",
        {TJobText::Verbatim(Megabytes(freeBytes)), TJobText::Verbatim(Megabytes(capacity))});
}

TJobText DiskFoldersQuestion(std::int64_t files, std::int32_t copies)
{
    return TJobText::Words(
        "Am Ziel liegen schon %1 File(s) in Disk-Ordnern (Disk001 …), davon %2 Kopien früherer "
        "Läufe.\nErsetzen: diese Kopien zuerst löschen; andere Files bleiben.\nHinzufügen: die "
        "neuen Kopien daneben wieder ab 001 nummerieren.\nTrotzdem kopieren?",
        {TJobText::Number(files), TJobText::Number(copies)});
}
