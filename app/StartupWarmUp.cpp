#include "StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

TWarmUp::TWarmUp(void (*work)()) : m_thread(work)
{
}

TWarmUp::~TWarmUp()
{
    m_thread.join();
}

void ReadFontConfiguration()
{
    // Qt's font database calls FcInit again; it then finds the configuration loaded.
    FcInit();
}

void FillFontDatabaseAndConnectBus()
{
    // The window's first text comes before its first control. Qt keeps both,
    // the session connection also when it failed.
    QFontDatabase::families();
    QDBusConnection::sessionBus();
}
