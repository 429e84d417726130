// The spin edit as sTracks uses it: 5 to 50, at most two characters.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "SpinEdit.h"

namespace {

// A dialog with a default button, so a spin edit that lets Enter through
// would accept the dialog.
struct TFixture {
    QDialog dialog;
    // The widgets are children of dialog, which deletes them, so nothing here needs a delete.
    // dialog must stay declared first, because these initialisers take its address.
    TSpinEdit* spin = new TSpinEdit(&dialog);
    // Created right after spin, so Qt's default tab order leads here from spin; typing() relies on
    // that.
    QLineEdit* other = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &dialog);

    TFixture()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(spin);
        layout->addWidget(other);
        layout->addWidget(ok);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // The range is set before the value because SetValue clamps to it, as setValueClamps()
        // checks.
        spin->SetRange(5, 50);
        spin->SetIncrement(1);
        spin->SetMaxLength(2);
        spin->SetValue(5);
    }

    // Returns false if the window never becomes active or the spin edit lacks the focus; key and
    // focus checks would mean little then. Selecting the "5" lets the first accepted key replace
    // it; left in place, it would use up one of the two characters.
    bool Show()
    {
        dialog.show();
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            return false;
        spin->setFocus();
        spin->selectAll();
        return spin->hasFocus();
    }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each run builds its own spin edit, so no field state carries over.
class TestSpinEdit : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void enterIsRefused();
    void anotherWindowDoesNotClamp();
    void stepping_data();
    void stepping();
    void pastedTextFollowsTheSameRule();
    void setValueClamps();
};

void TestSpinEdit::typing_data()
{
    QTest::addColumn<QString>("keys");        // typed over the selected "5"
    QTest::addColumn<QString>("typed");       // what the field shows while it has the focus
    QTest::addColumn<int>("value");           // Value() meanwhile
    QTest::addColumn<QString>("afterLeave");  // what it shows once the focus left

    QTest::newRow("in range") << "17"
                              << "17" << 17 << "17";
    // Value() is already clamped while the text stays as typed: 3 reads as 5, but the field shows
    // "5" only after the focus leaves.
    QTest::newRow("below minimum") << "3"
                                   << "3" << 5 << "5";
    QTest::newRow("zero") << "0"
                          << "0" << 5 << "5";
    QTest::newRow("above maximum") << "77"
                                   << "77" << 50 << "50";
    QTest::newRow("at most two characters") << "123"
                                            << "12" << 12 << "12";
    // Keys are judged one by one: "a" is dropped, "4" replaces the selected "5", "b" is dropped
    // and "2" is appended, giving 42.
    QTest::newRow("letters refused") << "a4b2"
                                     << "42" << 42 << "42";
    // A refused key must not delete the selected text either.
    QTest::newRow("only letters keep the text") << "xy"
                                                << "5" << 5 << "5";
    QTest::newRow("blank refused") << " 9"
                                   << "9" << 9 << "9";
    // The sign takes one of the two characters and disappears when the field is left.
    QTest::newRow("plus sign") << "+7"
                               << "+7" << 7 << "7";
    QTest::newRow("minus sign") << "-3"
                                << "-3" << 5 << "5";
    QTest::newRow("lone minus") << "-"
                                << "-" << 5 << "5";
    // The separator can be typed, but the text is not cut down to 6, which would be in range; it
    // gives the minimum, like a lone minus.
    QTest::newRow("decimal separator") << QStringLiteral("6") + QLocale().decimalPoint()
                                       << QStringLiteral("6") + QLocale().decimalPoint() << 5 << "5";
}

void TestSpinEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, afterLeave);

    TFixture f;
    QVERIFY(f.Show());
    QTest::keyClicks(f.spin, keys);
    QCOMPARE(f.spin->text(), typed);
    QCOMPARE(f.spin->Value(), value);

    // Tab moves the focus within the same window, and that is what makes the field rewrite its
    // text.
    QTest::keyClick(f.spin, Qt::Key_Tab);
    QVERIFY(f.other->hasFocus());
    QCOMPARE(f.spin->text(), afterLeave);
    QCOMPARE(f.spin->Value(), afterLeave.toInt());
}

void TestSpinEdit::enterIsRefused()
{
    TFixture f;
    QVERIFY(f.Show());
    QSignalSpy accepted(&f.dialog, &QDialog::accepted);
    QTest::keyClicks(f.spin, QStringLiteral("9"));
    // Return and the keypad's Enter are separate key codes, and QDialog presses the default button
    // for both.
    QTest::keyClick(f.spin, Qt::Key_Return);
    QTest::keyClick(f.spin, Qt::Key_Enter);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(f.spin->text(), QStringLiteral("9"));
    QVERIFY(f.spin->hasFocus());

    // The default button itself still works, so the check above can fail.
    QTest::keyClick(f.other, Qt::Key_Return);
    // This check comes last because accepting hides the dialog.
    QCOMPARE(accepted.count(), 1);
}

void TestSpinEdit::anotherWindowDoesNotClamp()
{
    // A message box or another program takes the focus only for a while; the
    // half-typed text stays until the user leaves the field inside its window.
    TFixture f;
    QVERIFY(f.Show());
    // 0 lies below the minimum, so an early clamp would show up as "5".
    QTest::keyClicks(f.spin, QStringLiteral("0"));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Without a real loss of focus, the unchanged text below would prove nothing.
    QVERIFY(!f.spin->hasFocus());
    QCOMPARE(f.spin->text(), QStringLiteral("0"));

    f.dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    QTRY_VERIFY(f.spin->hasFocus());
    QCOMPARE(f.spin->text(), QStringLiteral("0"));
    QTest::keyClick(f.spin, Qt::Key_Tab);
    QCOMPARE(f.spin->text(), QStringLiteral("5"));
}

void TestSpinEdit::stepping_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");

    QTest::newRow("up from 5") << "5" << int(Qt::Key_Up) << "6";
    QTest::newRow("down at 5 stays") << "5" << int(Qt::Key_Down) << "5";
    QTest::newRow("down from 20") << "20" << int(Qt::Key_Down) << "19";
    QTest::newRow("up at 50 stays") << "50" << int(Qt::Key_Up) << "50";
    // The typed text is clamped first and then stepped: 0 becomes 5, then 6. Stepping first would
    // give 1, clamped to 5. Likewise 77 becomes 50, then 49.
    QTest::newRow("up from typed 0") << "0" << int(Qt::Key_Up) << "6";
    QTest::newRow("down from typed 77") << "77" << int(Qt::Key_Down) << "49";
}

void TestSpinEdit::stepping()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, shown);

    TFixture f;
    QVERIFY(f.Show());
    QTest::keyClicks(f.spin, start);
    QTest::keyClick(f.spin, static_cast<Qt::Key>(key));
    QCOMPARE(f.spin->text(), shown);
}

void TestSpinEdit::pastedTextFollowsTheSameRule()
{
    TFixture f;
    QVERIFY(f.Show());
    QClipboard* clipboard = QGuiApplication::clipboard();

    clipboard->setText(QStringLiteral("a1"));
    QTest::keyClick(f.spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.spin->text(), QStringLiteral("5"));  // refused whole

    clipboard->setText(QStringLiteral("42"));
    // The refused paste left "5" in the field; unless it is replaced, "42" would not fit into two
    // characters.
    f.spin->selectAll();
    QTest::keyClick(f.spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.spin->text(), QStringLiteral("42"));
}

void TestSpinEdit::setValueClamps()
{
    // This spin edit is never shown or focused, so the clamped text must come from SetValue
    // itself, not from leaving the field.
    TSpinEdit spin;
    spin.SetRange(5, 50);
    spin.SetValue(2);
    QCOMPARE(spin.text(), QStringLiteral("5"));
    spin.SetValue(99);
    QCOMPARE(spin.text(), QStringLiteral("50"));
    spin.SetValue(33);
    QCOMPARE(spin.Value(), 33);
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
