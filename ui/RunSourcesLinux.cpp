/*
 * Spells a path in Qt's file name encoding, separators untouched.
 */
#include "RunSources.h"

#include <QFile>

std::string JobPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
