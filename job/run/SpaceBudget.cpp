/*
 * Keeps account of the room left while files are assigned to folders, before anything is written.
 * Fits and Take both price a file through CostOf and judge it by Allows; Take then books that same
 * price with Charge. OpenFolder books a new folder and its entry in the parent. A unit of 0 marks
 * a fixed medium, for which only the content bytes count and folders are free.
 */
#include "run/SpaceBudget.h"

#include <algorithm>
#include <cstdint>

#include "run/Names.h"
#include "system/Paths.h"

namespace {

std::int64_t EntryBytesOf(const std::string& name, TFolderCost folders)
{
    switch (folders) {
    case TFolderCost::None: return 0;
    // 8 bytes and the name, rounded up to a multiple of 4: a name of 9 bytes takes (17 + 3) / 4 *
    // 4 = 20.
    case TFolderCost::Linux: return (8 + static_cast<std::int64_t>(name.size()) + 3) / 4 * 4;
    case TFolderCost::Fat:
        // A FAT entry and its long-name entries are 32 bytes each, one per
        // 13 UTF-16 units of the name; exFAT needs no more.
        return 32 * (2 + (static_cast<std::int64_t>(Utf16Length(name)) + 12) / 13);
    }
    return 0;
}

// The remainder is tested instead of adding unit - 1 first, which could overflow for sizes near
// INT64_MAX. 0 bytes need 0 units.
std::int64_t UnitsFor(std::int64_t bytes, std::int64_t unit)
{
    return bytes / unit + (bytes % unit != 0 ? 1 : 0);
}

// Costs beyond what any medium holds (a sparse file of nearly 2^63 bytes)
// stay at INT64_MAX, which never fits, instead of overflowing.
std::int64_t Allocation(std::int64_t bytes, std::int64_t unit)
{
    // With units of 4096, 5000 bytes take 2 units, 8192 bytes. The limit is checked by division,
    // before the product could overflow.
    const std::int64_t units = UnitsFor(bytes, unit);
    return units > INT64_MAX / unit ? INT64_MAX : units * unit;
}

// b must not be negative, or the subtraction itself could overflow.
std::int64_t Plus(std::int64_t a, std::int64_t b)
{
    return a > INT64_MAX - b ? INT64_MAX : a + b;
}

}  // namespace

TSpaceBudget TSpaceBudget::Fixed(std::int64_t capacity)
{
    TSpaceBudget budget;
    budget.m_remaining = capacity;
    return budget;
}

TSpaceBudget TSpaceBudget::Allocated(std::int64_t freeBytes, std::int64_t unit, TFolderCost folders,
                                     std::int64_t freeFiles, std::int64_t maxEntryBytes)
{
    TSpaceBudget budget;
    budget.m_remaining = freeBytes;
    // 0 is kept for fixed media, so an unknown unit becomes 1 and bytes are counted exactly.
    budget.m_unit = unit > 0 ? unit : 1;
    budget.m_folderCost = folders;
    // -1 switches the count off, while 0 is a real limit: Allows then refuses every file.
    budget.m_filesLeft = freeFiles < 0 ? -1 : freeFiles;
    budget.m_maxEntryBytes = maxEntryBytes;
    return budget;
}

TSpaceBudget TSpaceBudget::Allocated(const TFreeSpace& space)
{
    return Allocated(std::max<std::int64_t>(space.FreeBytes, 0), space.Unit, space.Folders, space.FreeFiles,
                     space.MaxEntryBytes);
}

// Opening a folder again costs nothing. Nothing is refused here, so m_remaining may drop below 0;
// from then on Allows turns down even an empty file.
void TSpaceBudget::OpenFolder(const std::string& folder, const std::string& parent)
{
    if (m_unit == 0 || m_folders.contains(folder))
        return;
    // A folder is one more file, on tmpfs too.
    if (m_filesLeft > 0)
        --m_filesLeft;
    m_folders[folder] = TFolder{};
    if (m_folderCost == TFolderCost::None)
        return;
    // A content of 0 bytes leaves just the entry to pay for, which costs room only when the parent
    // needs another unit for it.
    if (!parent.empty())
        Charge(parent, CostOf(0, parent, FileNameOf(folder)));
    m_remaining -= m_unit;
}

bool TSpaceBudget::Fits(std::int64_t bytes, const std::string& folder, const std::string& name) const
{
    return Allows(CostOf(bytes, folder, name));
}

bool TSpaceBudget::Take(std::int64_t bytes, const std::string& folder, const std::string& name)
{
    const TCost cost = CostOf(bytes, folder, name);
    if (!Allows(cost))
        return false;
    Charge(folder, cost);
    if (m_filesLeft > 0)
        --m_filesLeft;
    return true;
}

bool TSpaceBudget::Allows(const TCost& cost) const
{
    return cost.Bytes <= m_remaining && m_filesLeft != 0
        && (m_maxEntryBytes == 0 || cost.EntryBytes <= m_maxEntryBytes);
}

TSpaceBudget::TCost TSpaceBudget::CostOf(std::int64_t bytes, const std::string& folder, const std::string& name) const
{
    if (m_unit == 0)
        return {bytes};
    TCost cost{Allocation(bytes, m_unit)};
    if (m_folderCost == TFolderCost::None)
        return cost;
    const auto known = m_folders.find(folder);
    // A folder not opened counts as empty with one unit already its own, and that unit is not
    // charged.
    const TFolder current = known == m_folders.end() ? TFolder{} : known->second;
    cost.EntryBytes = current.EntryBytes + EntryBytesOf(name, m_folderCost);
    // On FAT a name of 12 units takes 96 bytes, so 42 of them (4032) fit into a first unit of
    // 4096. The 43rd makes 4128, which needs 2 units, and that file pays 4096 bytes on top of its
    // content.
    const std::int64_t needed = UnitsFor(cost.EntryBytes, m_unit);
    cost.MoreUnits = needed > current.Units ? needed - current.Units : 0;
    cost.Bytes = Plus(cost.Bytes, cost.MoreUnits * m_unit);
    return cost;
}

// EntryBytes is the folder's new total, not an increase, so cost must come from CostOf for this
// folder with no other charge to it in between.
void TSpaceBudget::Charge(const std::string& folder, const TCost& cost)
{
    m_remaining -= cost.Bytes;
    if (m_unit == 0 || m_folderCost == TFolderCost::None)
        return;
    TFolder& entries = m_folders[folder];
    entries.EntryBytes = cost.EntryBytes;
    entries.Units += cost.MoreUnits;
}

std::int64_t FolderRoomFor(std::int64_t entries, const std::string& name, const TFreeSpace& space)
{
    const std::int64_t unit = space.Unit > 0 ? space.Unit : 1;
    const std::int64_t units = UnitsFor(entries * EntryBytesOf(name, space.Folders), unit);
    // The first unit is left out, as OpenFolder charges it: 100 entries of 96 bytes are 9600
    // bytes, 3 units of 4096, so 8192 is returned. Without entry costs the result is 0.
    return units > 1 ? (units - 1) * unit : 0;
}
