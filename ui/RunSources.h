#pragma once
// The source list as it stood when Copy was pressed. The run reads it on its
// own thread while the list itself may be read again meanwhile, so it never
// changes once made; the window and the run share it until the run ends.

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TEntryNames;

// A path as the job spells it: the system's encoding and separators.
std::string JobPath(const QString& path);

class TRunSources {
public:
    // names and selected in the list's displayed order; rowsVersion is the
    // list's while its indices are these.
    TRunSources(const QString& folder, std::shared_ptr<const TEntryNames> names, std::vector<char> selected,
                std::uint64_t rowsVersion);

    std::int32_t Count() const;
    const std::vector<char>& Selected() const { return m_selected; }
    std::uint64_t RowsVersion() const { return m_rowsVersion; }
    // The entry's full path as the job spells it; empty out of range.
    std::string JobPathOf(std::int32_t index) const;
    // The entry's full path as the list spells it; empty out of range.
    QString PathOf(std::int32_t index) const;
    // Orders the names of a folder as the list orders its entries, for the
    // walk of a selected folder. Touches no control: any thread may call it.
    void OrderNames(std::vector<std::string>& names) const;

private:
    QString m_folder;
    std::string m_prefix;  // the folder as the job spells it, with its separator
    std::shared_ptr<const TEntryNames> m_names;
    std::vector<char> m_selected;
    std::uint64_t m_rowsVersion;
};
