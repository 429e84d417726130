#include "ShellIconProvider.h"

#include <QFileInfo>

#include "ShellFormat.h"
#include <QMimeDatabase>

namespace {

// Files with the same suffix share icon and type; a name without a dot has
// the empty suffix.
bool IsPlainFile(const QFileInfo& info)
{
    return info.isFile() && !info.isSymLink();
}

// The freedesktop generic icon names sort the MIME types into the kinds a
// person tells apart at a glance.
TShellIconKind KindOfMime(const QMimeType& mime)
{
    const QString generic = mime.genericIconName();
    const QString name = mime.name();
    if (generic == u"audio-x-generic" || name.startsWith(u"audio/"))
        return TShellIconKind::Audio;
    if (generic == u"image-x-generic" || name.startsWith(u"image/"))
        return TShellIconKind::Image;
    if (generic == u"video-x-generic" || name.startsWith(u"video/"))
        return TShellIconKind::Video;
    if (generic == u"package-x-generic")
        return TShellIconKind::Archive;
    if (generic == u"application-x-executable" || generic == u"text-x-script")
        return TShellIconKind::Program;
    if (generic.startsWith(u"x-office-"))
        return TShellIconKind::Document;
    if (generic == u"text-x-generic" || name.startsWith(u"text/"))
        return TShellIconKind::Text;
    return TShellIconKind::File;
}

QMimeType MimeOfName(const QString& fileName)
{
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
}

}  // namespace

TShellIconProvider::TShellIconProvider() : m_icons(SharedIcons())
{}

// Every view has a provider of its own (each keeps its own type texts), but
// the images are the same: one set serves them all, and each image is read
// once. The last provider to go frees the set, so no pixmap outlives the
// application.
std::shared_ptr<const TShellIconProvider::TIcons> TShellIconProvider::SharedIcons()
{
    static std::weak_ptr<const TIcons> shared;
    std::shared_ptr<const TIcons> icons = shared.lock();
    if (!icons) {
        auto made = std::make_shared<TIcons>();
        for (std::size_t i = 0; i < made->size(); ++i)
            (*made)[i] = VantrelShellIcon(static_cast<TShellIconKind>(i));
        icons = made;
        shared = icons;
    }
    return icons;
}

QIcon TShellIconProvider::Icon(TShellIconKind kind) const
{
    return (*m_icons)[static_cast<std::size_t>(kind)];
}

TShellIconKind TShellIconProvider::KindOfFileName(const QString& fileName)
{
    return KindOfMime(MimeOfName(fileName));
}

QIcon TShellIconProvider::icon(IconType type) const
{
    switch (type) {
    case Computer: return Icon(TShellIconKind::Computer);
    case Drive:
    case Network: return Icon(TShellIconKind::Drive);
    case Desktop:
    case Trashcan:
    case Folder: return Icon(TShellIconKind::Folder);
    case File: break;
    }
    return Icon(TShellIconKind::File);
}

QIcon TShellIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return Icon(TShellIconKind::Drive);
    if (info.isDir())
        return Icon(TShellIconKind::Folder);
    return Icon(SuffixOf(info).Kind);
}

QString TShellIconProvider::type(const QFileInfo& info) const
{
    if (!IsPlainFile(info))
        return QFileIconProvider::type(info);
    return SuffixOf(info).Type;
}

TShellIconProvider::TSuffix TShellIconProvider::SuffixOf(const QFileInfo& info) const
{
    const QString suffix = info.suffix();
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_suffixes.constFind(suffix);
        if (found != m_suffixes.constEnd())
            return *found;
    }
    const QMimeType mime = MimeOfName(info.fileName());
    QString type = ShellFileType(info.fileName());
    if (type.isEmpty())
        type = mime.comment().isEmpty() ? mime.name() : mime.comment();
    const TSuffix computed{KindOfMime(mime), type};
    QMutexLocker lock(&m_mutex);
    return *m_suffixes.insert(suffix, computed);
}
