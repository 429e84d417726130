#include "run/Destination.h"

#include <algorithm>
#include <cstdint>

#include "system/Paths.h"

bool FillsFreeSpace(const TJobSettings& settings)
{
    return kMedia[settings.MediumIndex].Kind == TMediumKind::FreeSpace;
}

TRefusal OpenDestination(const TJobSettings& settings, TDestination& destination)
{
    // The folder tree hands over its computer node's display name, or the
    // empty text, when no real folder is chosen; the disk folders would then
    // land in whatever folder the process runs in.
    const std::string& dest = settings.DestinationPath;
    TFsResult folder = IsAbsolutePath(dest)
        ? CheckFolder(dest)
        : TFsResult::Failed(TFsError::Other, TJobText::Words("kein absoluter Pfad"));
    if (folder.ok)
        destination.Folder = TFolderHandle::Open(dest, folder);
    const TJobText path = TJobText::Verbatim(dest);
    if (!destination.Folder)
        return {TJobText::Words("Kein gültiger Zielordner: %1: %2", {path, folder.Reason()}),
                TJobText::Words("Kein Zielordner")};
    // A medium mounted read-only, or a folder the user may not write to,
    // would refuse every copy: told once, before anything is tried.
    if (const TFsResult refusal = WriteRefusal(dest); !refusal.ok)
        return {TJobText::Words("Auf das Ziel kann nicht geschrieben werden: %1: %2", {path, refusal.Reason()}),
                TJobText::Words("Ziel schreibgeschützt")};
    destination.Names = NameRulesOf(dest);
    destination.FileKeys = std::make_unique<TFileKeys>(destination.Names);
    destination.FlushEachCopy = FlushMethodOf(dest) == TFlushMethod::EachCopy;
    // Players on FAT and exFAT play a folder in the order of its entries,
    // and their clusters come as the data arrive.
    destination.OneWriter = IsFatOrExfat(dest);
    destination.MaxFileBytes = MaxFileBytesOf(dest);
    if (!FillsFreeSpace(settings))
        return {};
    destination.FreeSpace = FreeSpaceOf(dest);
    if (destination.FreeSpace.FreeBytes >= 0)
        return {};
    // Filled to a size nobody can tell, every file would be deselected.
    return {TJobText::Words("Freier Platz am Ziel nicht bekannt: %1: %2", {path, destination.FreeSpace.Unknown}),
            TJobText::Words("Freier Platz nicht bekannt")};
}

TSpaceBudget DiskBudget(const TJobSettings& settings, const TFreeSpace& freeSpace)
{
    if (!FillsFreeSpace(settings))
        return TSpaceBudget::Fixed(MediumCapacity(settings.MediumIndex));
    return TSpaceBudget::Allocated(freeSpace);
}

TFreeSpace FreeSpaceAtMost(const TDestination& destination)
{
    TFreeSpace atMost = destination.FreeSpace;
    if (atMost.FreeBytes >= 0)
        atMost.FreeBytes += std::min(destination.ReplaceableBytes, INT64_MAX - atMost.FreeBytes);
    return atMost;
}
