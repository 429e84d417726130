#include "ShellFormat.h"

#include <QLocale>

QString ShellListSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

QString ShellSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

QString ShellFileType(const QString& /*fileName*/)
{
    // The desktop's MIME database names the types (ShellIconProvider).
    return {};
}
