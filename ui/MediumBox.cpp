#include "MediumBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

QString TMediumBox::Caption(int index) const
{
    const QVariant caption = itemData(index, CaptionRole);
    return caption.isValid() ? caption.toString() : itemText(index);
}

int TMediumBox::CaptionRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the icon and a gap of 4 pixels in the field before the text.
    const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    return field.width() - icon;
}

void TMediumBox::paintEvent(QPaintEvent* /*event*/)
{
    // QComboBox's own painting, with the caption in place of the text.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() >= 0)
        option.currentText = Caption(currentIndex());
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
