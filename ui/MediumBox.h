#pragma once
// The medium list (Size): a drop-down whose closed box may show an item by a
// shorter caption than the open list does, where the list's long form would
// not fit the box as it is laid out. Screen readers get the long form.

#include <QComboBox>

#include "CopyJob.h"

// A row of the medium table (kMedia) as the list shows it, in the window's
// language.
QString MediumLabel(const TMedium& medium);

class TMediumBox : public QComboBox {
    Q_OBJECT
public:
    // Item data role of the caption shown in the closed box.
    static constexpr int CaptionRole = Qt::UserRole + 1;

    using QComboBox::QComboBox;

    // What the closed box shows for item index: its caption, else its text.
    QString Caption(int index) const;
    // The width, in pixels, the closed box has for a caption's text.
    int CaptionRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
