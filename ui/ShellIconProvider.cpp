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

QIcon TShellIconProvider::icon(const QFileInfo& info) const
{
    if (!IsPlainFile(info))
        return QFileIconProvider::icon(info);
    const QString suffix = info.suffix();
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_icons.constFind(suffix);
        if (found != m_icons.constEnd())
            return *found;
    }
    const QIcon icon = QFileIconProvider::icon(info);
    QMutexLocker lock(&m_mutex);
    return *m_icons.insert(suffix, icon);
}

QString TShellIconProvider::type(const QFileInfo& info) const
{
    if (!IsPlainFile(info))
        return QFileIconProvider::type(info);
    const QString suffix = info.suffix();
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_types.constFind(suffix);
        if (found != m_types.constEnd())
            return *found;
    }
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    const QString type = mime.comment().isEmpty() ? mime.name() : mime.comment();
    QMutexLocker lock(&m_mutex);
    return *m_types.insert(suffix, type);
}
