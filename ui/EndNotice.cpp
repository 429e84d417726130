/*
 * Times a run and raises the alert and desktop notice when a long one ends in an inactive window.
 */
#include "EndNotice.h"

#include <QApplication>
#include <QWidget>

TEndNotice::TEndNotice(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("EndNotice"));
}

void TEndNotice::RunStarted()
{
    m_run.start();
    m_result.clear();
}

void TEndNotice::ShowResult(const QString& result)
{
    m_result = result;
}

void TEndNotice::RunEnded(const QString& status)
{
    if (!m_run.isValid() || m_run.elapsed() < m_longRun.count() || m_window->isActiveWindow())
        return;
    // Another RunEnded before the next RunStarted finds the timer invalid and stays silent.
    m_run.invalidate();
    QApplication::alert(m_window);
    ShowDesktopNotice(QStringLiteral("Vantrel: ") + status, m_result);
}
