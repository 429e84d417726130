/*
 * Reads and answers message boxes through an event filter on the whole application. A box's Show
 * event leads to Answer, which copies what the box displays into Boxes at once and queues the
 * closing key press. Modality and the result of the key are filled in only when that timer runs.
 */
#include "BoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

TBoxRecorder::TBoxRecorder(Qt::Key key) : m_key(key)
{
    QApplication::instance()->installEventFilter(this);
}

TBoxRecorder::~TBoxRecorder()
{
    QApplication::instance()->removeEventFilter(this);
}

bool TBoxRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && !m_seen.contains(box)) {
            // Keeps a box that is shown twice from being answered twice; the QPointer clears
            // itself when its box dies.
            m_seen.append(box);
            Answer(*box);
        }
    return false;
}

void TBoxRecorder::Answer(QMessageBox& box)
{
    TShownBox shown;
    shown.caption = box.windowTitle();
    shown.text = box.text();
    shown.icon = box.icon();
    for (QAbstractButton* button : box.buttons())
        shown.buttons << button->text();
    shown.okIsDefaultAndEscape = box.buttons().size() == 1 && box.defaultButton() == box.buttons().front()
        && box.escapeButton() == box.buttons().front();
    Boxes.append(shown);
    // An index survives a reallocation of the list by a later box, a reference would not.
    const qsizetype index = Boxes.size() - 1;
    QPointer<QMessageBox> target(&box);
    // From the box's own event loop, once it runs.
    QTimer::singleShot(0, &box, [this, index, target] {
        if (!target)
            return;
        Boxes[index].modal = target->isVisible() && QApplication::activeModalWidget() == target.data();
        QWidget* receiver = target->focusWidget() ? target->focusWidget() : target.data();
        QTest::keyClick(receiver, m_key);
        // The key press may have deleted the box, hence the null check first.
        Boxes[index].closedByKey = !target || !target->isVisible();
        if (target && target->isVisible())
            target->done(0);  // do not hang the test; closedByKey fails it
    });
}
