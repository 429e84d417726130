#pragma once
// A notice at the end of a long run that the user did not watch: the window
// asks for attention on the task bar (QApplication::alert; on Windows the
// button flashes), and on Linux the desktop shows a notification with the
// run's end and its result line (org.freedesktop.Notifications). A short run,
// or one the user watched in the active window, ends without a notice.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>

class QWidget;

class TEndNotice : public QObject {
    Q_OBJECT
public:
    explicit TEndNotice(QWidget* window);

    void RunStarted();
    void ShowResult(const QString& result);  // the run's result line, as the bar shows it
    // status is how the run ended ("Fertig", "Fertig mit Fehlern", ...).
    void RunEnded(const QString& status);

    // How long a run must take for a notice; test seam.
    void SetLongRun(std::chrono::milliseconds duration) { m_longRun = duration; }

private:
    void ShowDesktopNotice(const QString& summary, const QString& body);  // per system

    QWidget* m_window;
    QElapsedTimer m_run;
    QString m_result;
    std::chrono::milliseconds m_longRun{10000};
};
