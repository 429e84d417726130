#pragma once
// Answers the program's real message boxes in tests: each box is read as it
// opens and then closed with a key press, the way a user closes it.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "MessageBoxes.h"

struct TShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool okIsDefaultAndEscape = false;
    bool modal = false;
    bool closedByKey = false;
};

class TBoxRecorder {
public:
    // key closes every box; Qt::Key_Enter and Qt::Key_Escape are the two a user has.
    explicit TBoxRecorder(Qt::Key key = Qt::Key_Enter)
    {
        SetBoxObserver([this, key](QMessageBox& box) {
            TShownBox shown;
            shown.caption = box.windowTitle();
            shown.text = box.text();
            shown.icon = box.icon();
            for (QAbstractButton* button : box.buttons())
                shown.buttons << button->text();
            shown.okIsDefaultAndEscape = box.buttons().size() == 1
                && box.defaultButton() == box.buttons().front()
                && box.escapeButton() == box.buttons().front();
            Boxes.append(shown);
            const qsizetype index = Boxes.size() - 1;
            QPointer<QMessageBox> target(&box);
            QTimer::singleShot(0, &box, [this, index, target, key] {
                if (!target)
                    return;
                Boxes[index].modal = target->isVisible()
                    && QApplication::activeModalWidget() == target.data();
                QWidget* receiver = target->focusWidget() ? target->focusWidget() : target.data();
                QTest::keyClick(receiver, key);
                Boxes[index].closedByKey = !target || !target->isVisible();
                if (target && target->isVisible())
                    target->done(0);  // do not hang the test; closedByKey fails it
            });
        });
    }
    ~TBoxRecorder() { SetBoxObserver({}); }
    TBoxRecorder(const TBoxRecorder&) = delete;
    TBoxRecorder& operator=(const TBoxRecorder&) = delete;

    QList<TShownBox> Boxes;
};
