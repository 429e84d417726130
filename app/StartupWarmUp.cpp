#include "StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

// Qt's font database calls FcInit again; it then finds the configuration loaded.
TFontConfigWarmUp::TFontConfigWarmUp() : m_thread([]() { FcInit(); })
{
}

TFontConfigWarmUp::~TFontConfigWarmUp()
{
    m_thread.join();
}

TApplicationWarmUp::TApplicationWarmUp()
    : m_thread([]() {
          // The window's first text comes before its first control. Qt keeps
          // both, the session connection also when it failed.
          QFontDatabase::families();
          QDBusConnection::sessionBus();
      })
{
}

TApplicationWarmUp::~TApplicationWarmUp()
{
    m_thread.join();
}
