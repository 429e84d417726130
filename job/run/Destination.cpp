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
    TFsResult folder =
        IsAbsolutePath(dest) ? CheckFolder(dest) : TFsResult::Failed(TFsError::Other, "kein absoluter Pfad");
    if (folder.ok)
        destination.Folder = TFolderHandle::Open(dest, folder);
    if (!destination.Folder)
        return {"Kein gültiger Zielordner: " + dest + ": " + folder.error, "Kein Zielordner"};
    // A medium mounted read-only, or a folder the user may not write to,
    // would refuse every copy: told once, before anything is tried.
    if (const TFsResult refusal = WriteRefusal(dest); !refusal.ok)
        return {"Auf das Ziel kann nicht geschrieben werden: " + dest + ": " + refusal.error, "Ziel schreibgeschützt"};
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
    return {"Freier Platz am Ziel nicht bekannt: " + dest + ": " + destination.FreeSpace.Unknown,
            "Freier Platz nicht bekannt"};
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
