#include "VantrelResources.h"

#include <iterator>

QIcon VantrelDiscIcon()
{
    QIcon icon;
    for (const char* name : {":/vantrel/disc-16.png", ":/vantrel/disc-32.png", ":/vantrel/disc-48.png"})
        icon.addFile(QString::fromLatin1(name));
    return icon;
}

QIcon VantrelShellIcon(TShellIconKind kind)
{
    static const char* const kNames[] = {"computer", "home",     "drive", "folder", "file",    "text",
                                         "document", "audio",    "image", "video",  "archive", "program"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(TShellIconKind::Program) + 1);
    const QString base = QStringLiteral(":/vantrel/shell/") + QLatin1String(kNames[static_cast<int>(kind)]);
    QIcon icon;
    icon.addFile(base + QStringLiteral("-16.png"));
    icon.addFile(base + QStringLiteral("-32.png"));
    return icon;
}
