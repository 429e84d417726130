#include "VantrelResources.h"

QIcon VantrelDiscIcon()
{
    QIcon icon;
    for (const char* name : {":/vantrel/disc-16.png", ":/vantrel/disc-32.png", ":/vantrel/disc-48.png"})
        icon.addFile(QString::fromLatin1(name));
    return icon;
}
