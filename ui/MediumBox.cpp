#include "MediumBox.h"

#include <QCoreApplication>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The medium table's labels, for the catalogues: the table is the job's,
// which knows no Qt. A row without its label here shows its source text,
// which the window's language test reports.
[[maybe_unused]] const char* const kMediumLabels[] = {
    QT_TRANSLATE_NOOP("TMedium", "74 min / 650 MB"), QT_TRANSLATE_NOOP("TMedium", "80 min / 700 MB"),
    QT_TRANSLATE_NOOP("TMedium", "32 MB"),           QT_TRANSLATE_NOOP("TMedium", "64 MB"),
    QT_TRANSLATE_NOOP("TMedium", "DVD / 4.7 GB"),    QT_TRANSLATE_NOOP("TMedium", "DVD DL / 8.5 GB"),
    QT_TRANSLATE_NOOP("TMedium", "BD / 25 GB"),      QT_TRANSLATE_NOOP("TMedium", "Free space at destination"),
};
static_assert(std::size(kMediumLabels) == std::size(kMedia), "a label for every row of the medium table");

}  // namespace

QString MediumLabel(const TMedium& medium)
{
    return QCoreApplication::translate("TMedium", medium.Label);
}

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
