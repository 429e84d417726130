#include "StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

TWarmUp::TWarmUp(void (*work)()) : m_thread(work)
{}

TWarmUp::~TWarmUp()
{
    m_thread.join();
}

void ReadFontConfiguration()
{
    // Qt's font database calls FcInit again; it then finds the configuration loaded.
    FcInit();
}

void FillFontDatabase()
{
    QFontDatabase::families();
}

void ConnectSessionBus()
{
    QDBusConnection::sessionBus();
}
