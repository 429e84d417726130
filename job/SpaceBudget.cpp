/*
 * Keeps a running count of the bytes left on a destination as files and folders are planned. A
 * file is charged for its content, rounded up to allocation units where there are any, and for the
 * units by which its entry makes the folder grow. Take and OpenFolder both work out that growth
 * through MoreUnitsFor, then store it per folder and lower the shared remainder.
 */
#include "SpaceBudget.h"

#include "Names.h"

namespace {

std::int64_t EntryBytesOf(const std::string& name, TFolderCost folders)
{
    switch (folders) {
    case TFolderCost::None:
        return 0;
    case TFolderCost::Linux:
        // Rounds up to a multiple of 4: a 5-byte name takes 8 + 5 = 13, so 16.
        return (8 + static_cast<std::int64_t>(name.size()) + 3) / 4 * 4;
    case TFolderCost::Fat:
        // A FAT entry and its long-name entries are 32 bytes each, one per
        // 13 UTF-16 units of the name; exFAT needs no more.
        return 32 * (2 + (static_cast<std::int64_t>(Utf16Length(name)) + 12) / 13);
    }
    return 0;
}

std::int64_t UnitsFor(std::int64_t bytes, std::int64_t unit)
{
    return (bytes + unit - 1) / unit;
}

}  // namespace

TSpaceBudget TSpaceBudget::Fixed(std::int64_t capacity)
{
    TSpaceBudget budget;
    budget.m_remaining = capacity;
    return budget;
}

TSpaceBudget TSpaceBudget::Allocated(std::int64_t freeBytes, std::int64_t unit, TFolderCost folders)
{
    TSpaceBudget budget;
    budget.m_remaining = freeBytes;
    // Never 0 here, as a unit of 0 turns off rounding and folder costs.
    budget.m_unit = unit > 0 ? unit : 1;
    budget.m_folderCost = folders;
    return budget;
}

std::int64_t TSpaceBudget::ContentCost(std::int64_t bytes) const
{
    return m_unit == 0 ? bytes : UnitsFor(bytes, m_unit) * m_unit;
}

void TSpaceBudget::OpenFolder(const std::string& folder, const std::string& parent)
{
    // A folder already known is not charged again.
    if (m_unit == 0 || m_folderCost == TFolderCost::None || m_folders.contains(folder))
        return;
    std::int64_t entryBytes = 0;
    if (!parent.empty()) {
        // Without a "/", npos + 1 wraps to 0 and the whole text is the name.
        const std::int64_t more = MoreUnitsFor(parent, folder.substr(folder.rfind('/') + 1), &entryBytes);
        m_folders[parent].EntryBytes = entryBytes;
        m_folders[parent].Units += more;
        m_remaining -= more * m_unit;
    }
    m_folders[folder] = TFolder{};
    // Nothing is refused here; the remainder may drop below zero, and Take then turns down even an
    // empty file.
    m_remaining -= m_unit;
}

bool TSpaceBudget::Take(std::int64_t bytes, const std::string& folder, const std::string& name)
{
    std::int64_t entryBytes = 0;
    const bool counted = m_unit != 0 && m_folderCost != TFolderCost::None;
    const std::int64_t more = counted ? MoreUnitsFor(folder, name, &entryBytes) : 0;
    const std::int64_t cost = ContentCost(bytes) + more * m_unit;
    // Nothing has been stored yet, so a refused file leaves the budget as it was.
    if (cost > m_remaining)
        return false;
    m_remaining -= cost;
    if (counted) {
        m_folders[folder].EntryBytes = entryBytes;
        m_folders[folder].Units += more;
    }
    return true;
}

std::int64_t TSpaceBudget::MoreUnitsFor(const std::string& folder, const std::string& name,
                                        std::int64_t* entryBytes) const
{
    const auto known = m_folders.find(folder);
    const TFolder current = known == m_folders.end() ? TFolder{} : known->second;
    *entryBytes = current.EntryBytes + EntryBytesOf(name, m_folderCost);
    // With a unit of 4096, 4088 bytes of entries plus 16 make 4104, so 2 units; a folder holding 1
    // needs 1 more.
    const std::int64_t needed = UnitsFor(*entryBytes, m_unit);
    return needed > current.Units ? needed - current.Units : 0;
}
