#pragma once
// The one answerer of message boxes in the tests: every QMessageBox that comes
// up while it lives (the program's boxes and the help control's warning alike)
// is read as it opens and then closed with a key press, the way a user closes
// it.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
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

class TBoxRecorder : public QObject {
public:
    // key closes every box; Qt::Key_Enter and Qt::Key_Escape are the two a user has.
    explicit TBoxRecorder(Qt::Key key = Qt::Key_Enter);
    ~TBoxRecorder() override;
    TBoxRecorder(const TBoxRecorder&) = delete;
    TBoxRecorder& operator=(const TBoxRecorder&) = delete;

    QList<TShownBox> Boxes;

protected:
    // Watches the whole application for a box being shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answer(QMessageBox& box);

    Qt::Key m_key;
    QList<QPointer<QMessageBox>> m_seen;
};
