/*
 * Joins paths purely as text, without consulting the disk.
 */
#include "WindowPaths.h"

QString JoinPath(const QString& folder, const QString& name)
{
    // An empty folder gives "/" + name.
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
