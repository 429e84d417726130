/*
 * Reads the field's text as a number on demand instead of storing a value, so the text is the only
 * state besides range and step. Typed keys and pasted text pass the same character filter, which
 * checks characters but not whether they form a number. Stepping, button states and the tidying on
 * focus loss all go through Value(), so they agree on what half-typed text means.
 */
#include "SpinEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAccelerated(false);
}

void TSpinEdit::SetRange(int minValue, int maxValue)
{
    m_minValue = minValue;
    // Reversed bounds collapse to the minimum (5, 3 gives 5 to 5), because std::clamp needs low
    // not above high.
    m_maxValue = std::max(minValue, maxValue);
}

int TSpinEdit::MaxLength() const
{
    return lineEdit()->maxLength();
}

void TSpinEdit::SetMaxLength(int length)
{
    lineEdit()->setMaxLength(length);
}

int TSpinEdit::Value() const
{
    bool whole = false;
    // toInt also fails on empty text, "-", "1.5" and numbers too big for int; all of these give
    // the minimum.
    const int typed = text().toInt(&whole);
    return std::clamp(whole ? typed : m_minValue, m_minValue, m_maxValue);
}

void TSpinEdit::SetValue(int value)
{
    lineEdit()->setText(QString::number(std::clamp(value, m_minValue, m_maxValue)));
}

bool TSpinEdit::IsAcceptedChar(QChar c)
{
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-')
        return true;
    const QString separator = QLocale().decimalPoint();
    return separator.size() == 1 && c == separator.front();
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const
{
    // Pasted text gets the same rule as typed characters.
    if (input.size() > MaxLength())
        return QValidator::Invalid;
    for (QChar c : std::as_const(input)) {
        if (!IsAcceptedChar(c))
            return QValidator::Invalid;
    }
    // Empty text and a lone "-" pass too, so typing can go on.
    return QValidator::Acceptable;
}

void TSpinEdit::stepBy(int steps)
{
    // Steps from the clamped value: with range 0 to 50 and increment 1, "77" steps down to 49.
    SetValue(Value() + steps * m_increment);
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    StepEnabled enabled = StepNone;
    const int value = Value();
    if (value < m_maxValue)
        enabled |= StepUpEnabled;
    if (value > m_minValue)
        enabled |= StepDownEnabled;
    return enabled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QApplication::beep();
        // Accepting keeps Return from reaching the parent dialog.
        event->accept();
        return;
    }
    // Ctrl and Alt combinations are commands and access keys, not input.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString typed = event->text();
    // Backspace and similar keys carry control characters, so they skip the filter.
    if (!command && !typed.isEmpty() && typed.front().isPrint()) {
        for (QChar c : typed) {
            if (!IsAcceptedChar(c)) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Only a move to another control counts: the field's own context menu, a
    // message box or another application take the focus only for a while,
    // and the field gets it back.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    const QString shown = QString::number(Value());
    // Also normalises spellings: "007" becomes "7".
    if (text() != shown)
        lineEdit()->setText(shown);
}
