#include "MountWatcher.h"

#include <QSocketNotifier>
#include <QTimer>

#include "system/MountTable.h"

namespace {

// Long enough to take a burst of changes as one, short enough that a new
// volume shows at once to the eye.
constexpr int kSettleMs = 150;

}  // namespace

TMountWatcher::TMountWatcher(QObject* parent) : QObject(parent), m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &TMountWatcher::Changed);

    // The kernel marks the table's open file with POLLPRI (and POLLERR) once
    // per change of this process's mount namespace; the poll that sees it
    // clears it, so there is nothing to read back.
    m_watch = std::make_unique<TMountWatch>();
    if (m_watch->Handle() < 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_watch->Handle()), QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TMountWatcher::Notice);
    m_watching = true;
}

TMountWatcher::~TMountWatcher()
{
    // The notifier must let go of the descriptor before it is closed.
    delete m_notifier;
    m_notifier = nullptr;
    m_watch.reset();
}

void TMountWatcher::Notice()
{
    m_settle->start();
}
