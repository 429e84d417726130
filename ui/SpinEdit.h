#pragma once
// A number field with up and down buttons that behaves like the classic spin
// edit: the text may hold an out-of-range or half-typed number while the user
// types ("0", "77", "-"), and only leaving the field brings it into range.
// QSpinBox refuses such input outright, so this is built on QAbstractSpinBox.

#include <QAbstractSpinBox>

class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    // Qt's accessible spin box reads these by name for a screen reader's
    // value, range and step.
    Q_PROPERTY(int value READ Value WRITE SetValue)
    Q_PROPERTY(int minimum READ MinValue)
    Q_PROPERTY(int maximum READ MaxValue)
    Q_PROPERTY(int stepSize READ Increment)
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return m_minValue; }
    int MaxValue() const { return m_maxValue; }
    int Increment() const { return m_increment; }
    void SetRange(int minValue, int maxValue);  // does not touch the text
    void SetIncrement(int increment) { m_increment = increment; }

    int MaxLength() const;
    void SetMaxLength(int length);

    // The text read as a whole number; MinValue when it is none; then brought
    // into MinValue to MaxValue. This is what the field means whatever it holds.
    int Value() const;
    void SetValue(int value);  // shows value, clamped

    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;

    // Whether a typed character may go into the field: digits, '+', '-' and
    // the locale's decimal separator.
    static bool IsAcceptedChar(QChar c);

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_minValue = 0;
    int m_maxValue = 100;
    int m_increment = 1;
};
