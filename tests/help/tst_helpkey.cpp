// F1 as the framework handles it: from the focused control outward to the
// first help context, one HELP_CONTEXT request, and none inside a window that
// carries no context (a message box, even one owned by the main window).

#include "AppHelp.h"
#include "HelpTestSupport.h"
#include "MainWindowFixture.h"

#include <QtTest>

// Presses F1 on controls, in popups and in windows without a context, and compares the requests
// that arrive at AppHelp().OnHelp. The key filter is installed once for the run, while each test
// row gets a new window and a new recorder. Expected lists are compared whole, so a missing,
// doubled or wrong request fails alike. Registering the modifiers type here lets the chord key
// test use it as a data column.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestHelpKey : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void f1OnEachControlAsksForTheWindowsContext_data();
    void f1OnEachControlAsksForTheWindowsContext();
    void f1WithAChordKeyAsksNothing_data();
    void f1WithAChordKeyAsksNothing();
    void f1WithAPopupOpenAsksForTheOwnersContext_data();
    void f1WithAPopupOpenAsksForTheOwnersContext();
    void f1InAMessageBoxOwnedByTheWindowAsksNothing();
    void nearestContextWins();
    void windowWithoutContextAsksNothing();
    void requestLeftToTheDefaultHelpEndsQuietly();

private:
    // Focuses w in its window and presses F1 where the window system would
    // deliver it.
    void PressF1On(QWidget* w, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    std::unique_ptr<TForm1> m_form;
    // Holds the OnHelp slot while it lives and empties it when destroyed.
    std::unique_ptr<THelpRequestRecorder> m_recorder;
};

void TestHelpKey::initTestCase()
{
    InstallHelpKey();
    // A second filter would show up as two requests for one key press.
    InstallHelpKey();  // a second call must not install a second filter
}

void TestHelpKey::init()
{
    m_form = ShowForm();
    QVERIFY(m_form);
    // Made after the window, whose own hook takes the OnHelp slot; the recorder has to replace
    // that hook to see the requests.
    m_recorder = std::make_unique<THelpRequestRecorder>();
}

void TestHelpKey::cleanup()
{
    m_recorder.reset();
    m_form.reset();
}

void TestHelpKey::PressF1On(QWidget* w, Qt::KeyboardModifiers modifiers)
{
    w->setFocus(Qt::OtherFocusReason);
    // setFocus() on a widget with a focus proxy moves the focus to the proxy, so waiting for w
    // itself would time out. The edit inside the sTracks spin box is such a case: its proxy is the
    // spin box.
    QWidget* focused = w->focusProxy() ? w->focusProxy() : w;
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    QTest::keyClick(w->window()->windowHandle(), Qt::Key_F1, modifiers);
}

void TestHelpKey::f1OnEachControlAsksForTheWindowsContext_data()
{
    QTest::addColumn<QString>("control");
    // When true, the test goes on from the named control to the QLineEdit inside it.
    QTest::addColumn<bool>("innerEdit");
    QTest::newRow("source folder tree") << "SourceDirs" << false;
    QTest::newRow("file list") << "SourceFiles" << false;
    QTest::newRow("destination tree") << "DestDirs" << false;
    QTest::newRow("medium list") << "Size" << false;
    QTest::newRow("copy button") << "Go" << false;
    QTest::newRow("status field") << "Status" << false;
    QTest::newRow("albums check box") << "Albums" << false;
    QTest::newRow("spin edit") << "sTracks" << false;
    QTest::newRow("spin edit's own edit") << "sTracks" << true;
}

void TestHelpKey::f1OnEachControlAsksForTheWindowsContext()
{
    QFETCH(QString, control);
    QFETCH(bool, innerEdit);
    auto* w = m_form->findChild<QWidget*>(control);
    QVERIFY(w);
    if (innerEdit) {
        w = w->findChild<QLineEdit*>();
        QVERIFY(w);
    }
    PressF1On(w);
    QVERIFY(QApplication::focusWidget());
    // The key press must leave the focus in the main window.
    QCOMPARE(QApplication::focusWidget()->window(), m_form.get());
    const std::vector<THelpRequest> expected = {{HELP_CONTEXT, 1}};
    QCOMPARE(m_recorder->requests, expected);
}

void TestHelpKey::f1WithAChordKeyAsksNothing_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Wrapped in the flags type because the column holds Qt::KeyboardModifiers; a bare enum value
    // has a different type, which QTest rejects.
    QTest::newRow("Shift+F1") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+F1") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+F1") << Qt::KeyboardModifiers(Qt::AltModifier);
}

void TestHelpKey::f1WithAChordKeyAsksNothing()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // Plain F1 on this same button does give a request, so an empty list here is due to the
    // modifier.
    PressF1On(m_form->findChild<QWidget*>(QStringLiteral("Go")), modifiers);
    QVERIFY(m_recorder->requests.empty());
}

void TestHelpKey::f1WithAPopupOpenAsksForTheOwnersContext_data()
{
    QTest::addColumn<QString>("popup");
    QTest::newRow("FilePopUp") << "FilePopUp";
    QTest::newRow("medium list dropped down") << "Size";
}

void TestHelpKey::f1WithAPopupOpenAsksForTheOwnersContext()
{
    QFETCH(QString, popup);
    auto* files = m_form->findChild<QWidget*>(QStringLiteral("SourceFiles"));
    // The file list has the focus before the popup opens, as it would when a user calls up the
    // menu there.
    files->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(files->hasFocus());
    auto* combo = m_form->findChild<QComboBox*>(QStringLiteral("Size"));
    if (popup == u"FilePopUp")
        m_form->FilePopUp->popup(files->mapToGlobal(QPoint(20, 20)));
    else
        combo->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget* open = QApplication::activePopupWidget();
    QVERIFY(open->isWindow());  // the walk has to cross a window boundary

    // Sent to the popup's own window; PressF1On() would address the window of the control instead.
    QTest::keyClick(open->windowHandle(), Qt::Key_F1);

    // The popup is a window of its own, so context 1 is found only by going on to its parent.
    const std::vector<THelpRequest> expected = {{HELP_CONTEXT, 1}};
    QCOMPARE(m_recorder->requests, expected);
    open->close();
}

void TestHelpKey::f1InAMessageBoxOwnedByTheWindowAsksNothing()
{
    // The box lives on the stack although the form is its parent: it is destroyed at the end of
    // this function, before cleanup() deletes the form, so it is not deleted twice.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnung"), QStringLiteral("Zumindest ein File auswählen!"),
                    QMessageBox::Ok, m_form.get());
    // Owned by the window: walking on past the box would find context 1.
    QCOMPARE(box.parentWidget(), m_form.get());
    // show() returns at once, where exec() would hold the test inside the box's own event loop.
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    PressF1On(ok);
    // The box is still open with its button focused, so F1 neither pressed nor closed it.
    QCOMPARE(QApplication::focusWidget(), ok);
    QVERIFY(m_recorder->requests.empty());
}

void TestHelpKey::nearestContextWins()
{
    auto* group = m_form->findChild<QGroupBox*>(QStringLiteral("GroupBox2"));
    // Go sits inside this group and gets 7; SourceDirs lies outside it and still gets the window's
    // 1.
    group->setProperty("helpContext", 7);
    PressF1On(m_form->findChild<QWidget*>(QStringLiteral("Go")));
    PressF1On(m_form->findChild<QWidget*>(QStringLiteral("SourceDirs")));
    const std::vector<THelpRequest> expected = {{HELP_CONTEXT, 7}, {HELP_CONTEXT, 1}};
    QCOMPARE(m_recorder->requests, expected);
}

void TestHelpKey::windowWithoutContextAsksNothing()
{
    // Has neither a parent nor a context, while the main window with context 1 is still open; F1
    // must not fall back to that one.
    QWidget other;
    auto* edit = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    PressF1On(edit);
    QVERIFY(m_recorder->requests.empty());
}

void TestHelpKey::requestLeftToTheDefaultHelpEndsQuietly()
{
    int calls = 0;
    // Takes the place of the recorder's handler, so the requests are counted here instead.
    AppHelp().OnHelp = [&calls](std::uint16_t, std::int32_t, bool&) {
        ++calls;  // leaves CallHelp true: "go on to the default help"
        return false;
    };
    PressF1On(m_form->findChild<QWidget*>(QStringLiteral("Go")));
    // Asked exactly once, even though the answer was "not handled".
    QCOMPARE(calls, 1);
    QVERIFY(VisibleWindowsBut({m_form.get()}).isEmpty());
    QVERIFY(!QApplication::activeModalWidget());

    // With an empty slot F1 must still pass without a crash or a window.
    AppHelp().OnHelp = nullptr;  // no handler at all
    PressF1On(m_form->findChild<QWidget*>(QStringLiteral("Go")));
    QVERIFY(VisibleWindowsBut({m_form.get()}).isEmpty());
}

QTEST_MAIN(TestHelpKey)
#include "tst_helpkey.moc"
