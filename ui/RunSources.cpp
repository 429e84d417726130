/*
 * Builds full entry paths from a fixed folder and name table: the constructor encodes the folder
 * once as a prefix, JobPathOf appends a name's UTF-8 bytes to it, and PathOf joins the QString
 * forms instead.
 */
#include "RunSources.h"

#include "ShellViews.h"

#include <QDir>
#include <QFile>

#include <string_view>
#include <utility>

std::string JobPath(const QString& path)
{
#ifdef _WIN32
    return QDir::toNativeSeparators(path).toUtf8().toStdString();  // the file layer makes UTF-16 of it
#else
    return QFile::encodeName(path).toStdString();
#endif
}

// A root "/" gets no second separator: entry "a" gives "/a".
TRunSources::TRunSources(const QString& folder, std::shared_ptr<const TEntryNames> names, std::vector<char> selected,
                         std::uint64_t rowsVersion)
    : m_folder(folder),
      m_prefix(JobPath(folder.endsWith(u'/') ? folder : folder + u'/')),
      m_names(std::move(names)),
      m_selected(std::move(selected)),
      m_rowsVersion(rowsVersion)
{
    // One flag per name: 3 flags for 5 names gain two zeros, surplus ones are cut. names must not
    // be null.
    m_selected.resize(m_names->Count());
}

std::int32_t TRunSources::Count() const
{
    return std::int32_t(m_names->Count());
}

std::string TRunSources::JobPathOf(std::int32_t index) const
{
    // Tested while signed, since -1 cast to size_t would become a huge index.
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
