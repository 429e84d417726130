#include "ShellIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Files with the same suffix share icon and type; a name without a dot has
// the empty suffix.
bool IsPlainFile(const QFileInfo& info)
{
    return info.isFile() && !info.isSymLink();
}

}  // namespace

template <typename T, typename Compute>
T TShellIconProvider::Cached(QHash<QString, T>& cache, const QString& suffix, Compute compute) const
{
    {
        QMutexLocker lock(&m_mutex);
        const auto found = cache.constFind(suffix);
        if (found != cache.constEnd())
            return *found;
    }
    const T value = compute();
    QMutexLocker lock(&m_mutex);
    return *cache.insert(suffix, value);
}

QIcon TShellIconProvider::icon(const QFileInfo& info) const
{
    if (!IsPlainFile(info))
        return QFileIconProvider::icon(info);
    return Cached(m_icons, info.suffix(), [&] { return QFileIconProvider::icon(info); });
}

QString TShellIconProvider::type(const QFileInfo& info) const
{
    if (!IsPlainFile(info))
        return QFileIconProvider::type(info);
    return Cached(m_types, info.suffix(), [&] {
        const QMimeType mime =
            QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    });
}
