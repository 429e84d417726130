/*
 * Keeps a fixed picture of a folder's entries: shared names, selection flags and the folder's
 * prefix, from which full paths are put together by index. No method changes these after
 * construction. OrderNames uses none of them and sorts just the list it is given.
 */
#include "RunSources.h"

#include "ShellViews.h"

#include <QByteArray>
#include <QCollator>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <string_view>
#include <utility>

// A folder that already ends in a slash, such as the root, gets no second one in the prefix.
TRunSources::TRunSources(const QString& folder, std::shared_ptr<const TEntryNames> names, std::vector<char> selected,
                         std::uint64_t rowsVersion)
    : m_folder(folder),
      m_prefix(JobPath(folder.endsWith(u'/') ? folder : folder + u'/')),
      m_names(std::move(names)),
      m_selected(std::move(selected)),
      m_rowsVersion(rowsVersion)
{
    // Leaves one flag per name: missing ones become 0, surplus ones are cut, so an index valid for
    // the names is valid here.
    m_selected.resize(m_names->Count());
}

std::int32_t TRunSources::Count() const
{
    return std::int32_t(m_names->Count());
}

std::string TRunSources::JobPathOf(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        return {};
    // A name holds no separator, and the job spells it in UTF-8 on both systems.
    const std::string_view name = m_names->Utf8Name(std::size_t(index));
    std::string path;
    path.reserve(m_prefix.size() + name.size());
    path.append(m_prefix).append(name);
    return path;
}

QString TRunSources::PathOf(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        return {};
    return QDir(m_folder).filePath(m_names->Names[std::size_t(index)]);
}

void TRunSources::OrderNames(std::vector<std::string>& names) const
{
    // The file-system model's own order: natural, case ignored, in the
    // default locale. One key per name instead of a collation per compare.
    QCollator collator;
    // Digits compare as numbers: file2 comes before file10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(QFile::decodeName(QByteArray::fromStdString(names[i]))), i);
    // Stable, so names with equal keys keep their incoming order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    std::vector<std::string> ordered;
    ordered.reserve(names.size());
    for (const auto& key : keys)
        ordered.push_back(std::move(names[key.second]));
    names.swap(ordered);
}
