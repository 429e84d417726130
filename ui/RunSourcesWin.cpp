#include "RunSources.h"

#include <QDir>

std::string JobPath(const QString& path)
{
    return QDir::toNativeSeparators(path).toUtf8().toStdString();  // the file layer makes UTF-16 of it
}
