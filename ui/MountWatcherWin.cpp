#include "MountWatcher.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <windows.h>
#include <dbt.h>

namespace {

constexpr int kSettleMs = 150;

}  // namespace

// The system broadcasts WM_DEVICECHANGE to every top-level window; Qt hands
// the messages of its windows (the main window among them) to the filters
// installed on the application before it handles them itself.
class TMountWatcher::TDeviceChangeFilter : public QAbstractNativeEventFilter {
public:
    explicit TDeviceChangeFilter(TMountWatcher* owner) : m_owner(owner) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "windows_generic_MSG" || !message)
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_DEVICECHANGE)
            return false;
        if (msg->wParam == DBT_DEVICEARRIVAL || msg->wParam == DBT_DEVICEREMOVECOMPLETE) {
            // Volumes only (a drive letter, a medium in a drive, a network
            // drive); ports and interfaces change no drive.
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(msg->lParam);
            if (header && header->dbch_devicetype == DBT_DEVTYP_VOLUME)
                m_owner->Notice();
        }
        return false;  // Qt and the other filters still see it
    }

private:
    TMountWatcher* m_owner;
};

TMountWatcher::TMountWatcher(QObject* parent) : QObject(parent), m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &TMountWatcher::Changed);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_filter = new TDeviceChangeFilter(this);
        app->installNativeEventFilter(m_filter);
        m_watching = true;
    }
}

TMountWatcher::~TMountWatcher()
{
    if (m_filter) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(m_filter);
        delete m_filter;
    }
}

void TMountWatcher::Notice()
{
    m_settle->start();
}
