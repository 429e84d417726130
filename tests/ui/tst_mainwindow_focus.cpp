// Keyboard focus in the main window, on a real X server (Xvfb): the first
// focus, the Tab round, where Ctrl+A runs Select All, and the focus after a
// Copy started from the keyboard.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Application.h"
#include "UDisks.h"
#include "SpinEdit.h"
#include "MainWindowFixture.h"
#include "BoxRecorder.h"

namespace {

// The named control that holds the focus (the spin edit's inner line edit
// counts as the spin edit).
QString FocusedControl(const TForm1& form)
{
    const QStringList names = {"SourceDirs", "SourceFiles", "DestDirs", "Size",      "Go",
                               "Status",     "MyDone",      "Albums",   "sTracks",   "Verify",
                               "MusicOnly",  "Eject",       "lTracks",  "GroupBox1", "GroupBox2"};
    for (QWidget* w = QApplication::focusWidget(); w && w != &form; w = w->parentWidget()) {
        if (names.contains(w->objectName()))
            return w->objectName();
    }
    return QStringLiteral("<none>");
}

}  // namespace

class TestFormFocus : public QObject {
    Q_OBJECT
private slots:
    void firstFocusIsSourceDirs();
    void tabRound_data();
    void tabRound();
    void ctrlAOnlyInSourceFiles_data();
    void ctrlAOnlyInSourceFiles();
    void copyKeepsTheFocusAfterTheRun();
};

void TestFormFocus::firstFocusIsSourceDirs()
{
    auto form = ShowForm();
    QVERIFY(form);
    QCOMPARE(FocusedControl(*form), QStringLiteral("SourceDirs"));
    QCOMPARE(form->SourceDirs->SelectedPath(), ComputerName);
    // Taking the focus did not move the tree, so the list still shows nothing.
    QCOMPARE(form->SourceFiles->Folder(), QString());
    QCOMPARE(form->SourceFiles->EntryCount(), 0);
}

void TestFormFocus::tabRound_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<bool>("removal");  // the disk service answers: "Safely remove when done" can be had
    QTest::addColumn<QStringList>("round");

    const QStringList forwards = {"SourceFiles", "DestDirs", "Size",   "Go",        "Status",
                                  "Albums",      "sTracks",  "Verify", "MusicOnly", "SourceDirs"};
    QStringList backwards = {"MusicOnly", "Verify", "sTracks",  "Albums",      "Status",
                             "Go",        "Size",   "DestDirs", "SourceFiles", "SourceDirs"};
    QTest::newRow("Tab") << false << false << forwards;
    QTest::newRow("Shift+Tab") << true << false << backwards;
    QStringList withRemoval = forwards;
    withRemoval.insert(withRemoval.indexOf("MusicOnly") + 1, "Eject");
    QTest::newRow("Tab, with the disk service") << false << true << withRemoval;
    withRemoval = backwards;
    withRemoval.insert(0, "Eject");
    QTest::newRow("Shift+Tab, with the disk service") << true << true << withRemoval;
}

void TestFormFocus::tabRound()
{
    QFETCH(bool, backwards);
    QFETCH(bool, removal);
    QFETCH(QStringList, round);

    auto form = ShowForm();
    QVERIFY(form);
    QCOMPARE(FocusedControl(*form), QStringLiteral("SourceDirs"));
    // This test's system bus leads nowhere (main); once the program knows,
    // the box is enabled as where the service answers.
    QTRY_VERIFY(TUDisks::Instance()->Answered());
    form->Eject->setEnabled(removal);

    QStringList visited;
    for (int i = 0; i < round.size() * 2; ++i) {  // twice round, so the wrap is seen too
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        if (backwards)
            QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(focused, Qt::Key_Tab);
        visited << FocusedControl(*form);
    }
    QCOMPARE(visited, round + round);
}

void TestFormFocus::ctrlAOnlyInSourceFiles_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("selectsAll");

    for (const char* name :
         {"SourceDirs", "DestDirs", "Size", "Go", "Status", "Albums", "sTracks", "Verify", "MusicOnly"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    QTest::newRow("SourceFiles") << QStringLiteral("SourceFiles") << true;
}

void TestFormFocus::ctrlAOnlyInSourceFiles()
{
    QFETCH(QString, control);
    QFETCH(bool, selectsAll);

    // Declared before the form, so the folder is removed only after the window showing it is gone.
    QTemporaryDir source;
    QVERIFY(source.isValid());
    for (const char* name : {"1.flac", "2.flac", "3.flac"})
        QVERIFY(MakeFile(source.filePath(name), 10));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source.path(), 3));
    QSignalSpy ran(form->SelectAll1, &QAction::triggered);

    auto* target = form->findChild<QWidget*>(control);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(FocusedControl(*form), control);
    // Sent to the focus widget and not to target, since the spin edit's keys arrive at its inner
    // line edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);

    // Both results count: the spy tells whether the action ran, the selection whether it took
    // effect. For SourceFiles that is one run and three entries, for the other controls none of
    // either.
    QCOMPARE(ran.count(), selectsAll ? 1 : 0);
    QCOMPARE(SelectedEntries(*form), selectsAll ? 3 : 0);
}

void TestFormFocus::copyKeepsTheFocusAfterTheRun()
{
    auto form = ShowForm();
    QVERIFY(form);
    TBoxRecorder boxes;  // nothing is selected: the run ends with a warning
    form->Go->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(FocusedControl(*form), QStringLiteral("Go"));

    QTest::keyClick(form->Go, Qt::Key_Space);
    QTRY_VERIFY(!form->JobRunning());

    // The wait above would also pass if the key had started no run; the one box shows that it did.
    QCOMPARE(boxes.Boxes.size(), 1);
    QVERIFY(form->Go->isEnabled());
    // Qt takes the focus from a button that is disabled, so a run that disables Go has to give it
    // back. That may come after the job has ended, hence the wait.
    QTRY_COMPARE(FocusedControl(*form), QStringLiteral("Go"));
}

int main(int argc, char* argv[])
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantrel-no-system-bus");
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestFormFocus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow_focus.moc"
