#include "StartupWarmUp.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

// Qt's font database calls FcInit again; it then finds the configuration loaded.
TFontConfigWarmUp::TFontConfigWarmUp() : m_thread([]() { FcInit(); })
{
}

TFontConfigWarmUp::~TFontConfigWarmUp()
{
    m_thread.join();
}

// Qt keeps the session connection, or its failure, for every later caller.
TSessionBusWarmUp::TSessionBusWarmUp() : m_thread([]() { QDBusConnection::sessionBus(); })
{
}

TSessionBusWarmUp::~TSessionBusWarmUp()
{
    m_thread.join();
}
