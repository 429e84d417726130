#pragma once
// Tells when the volumes of this machine may have changed, so the computer
// node can list its places again: a stick plugged in or pulled, an image
// mounted or unmounted, a drive letter added or removed. Linux wakes on
// changes of the mount table (the job's TMountWatch, whose descriptor the
// event loop waits on); Windows on WM_DEVICECHANGE for volumes. Nothing is
// polled.

#include <QObject>

#include <memory>

class QSocketNotifier;
class QTimer;
class TMountWatch;

class TMountWatcher : public QObject {
    Q_OBJECT
public:
    explicit TMountWatcher(QObject* parent = nullptr);
    ~TMountWatcher() override;

    // False where the system offers no notice (no /proc); nothing is told then.
    bool IsWatching() const { return m_watching; }

signals:
    // Something was mounted or unmounted. A burst of changes (a desktop
    // mounting a stick's several partitions) is told once, shortly after its
    // last change.
    void Changed();

private:
    void Notice();

    QTimer* m_settle;
    bool m_watching = false;
#ifdef _WIN32
    class TDeviceChangeFilter;
    TDeviceChangeFilter* m_filter = nullptr;
#else
    std::unique_ptr<TMountWatch> m_watch;
    QSocketNotifier* m_notifier = nullptr;
#endif
};
