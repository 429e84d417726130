// The help wiring of the real window: F1 on its controls asks for context 1,
// F1 in one of the job's boxes asks for nothing, and destroying the window
// closes the help windows twice and puts the previous help handler back.

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "AppHelp.h"
#include "MessageBoxes.h"
#include "SpinEdit.h"
#include "HelpControl.h"
#include "HelpHook.h"
#include "HelpTestSupport.h"
#include "MainWindowFixture.h"
#include "BoxRecorder.h"

// Each test shows a real window, provokes one event (F1 or the window's end) and compares the
// complete list of recorded help requests with the expected one. All tests share one recorder,
// made in initTestCase and emptied before each test. It is emptied again once the window is up, so
// that only requests from the step under test are compared.
class TestFormHelp : public QObject {
    Q_OBJECT

private:
    // At most the one warning that the help file was not found, nothing else.
    static void CheckOnlyTheMissingFileWarning(const TBoxRecorder& boxes)
    {
        // A failing check returns from this helper only: QtTest marks the test as failed, but the
        // caller runs on. No box at all passes too.
        QVERIFY(boxes.Boxes.size() <= 1);
        for (const TShownBox& box : boxes.Boxes)
            QCOMPARE(box.text, HelpFileMissingText("Vantrel.chm"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(LoadHtmlHelp(), "chmlib (libchm.so.1) is needed for the installed case");
        InstallHelpKey();
        m_recorder = std::make_unique<TControlRequestRecorder>();
    }
    void cleanupTestCase()
    {
        m_recorder.reset();
        UnloadHtmlHelp();
    }
    void init() { m_recorder->requests.clear(); }

    void f1OnEveryControlAsksForContextOne_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* name : {"SourceDirs", "SourceFiles", "DestDirs", "Size", "Go", "Status", "Albums", "sTracks",
                                 "Verify", "MusicOnly"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void f1OnEveryControlAsksForContextOne()
    {
        QFETCH(QString, control);
        auto form = ShowForm();
        QVERIFY(form);
        auto* widget = form->findChild<QWidget*>(control);
        QVERIFY(widget);
        // The spin edit's keys arrive at its inner line edit.
        if (auto* spin = qobject_cast<TSpinEdit*>(widget))
            widget = spin->findChild<QLineEdit*>();
        QVERIFY(widget);
        m_recorder->requests.clear();
        TBoxRecorder boxes;  // the help file is not in reach here: its warning comes up
        QTest::keyClick(widget, Qt::Key_F1);
        // The whole list is compared, so a second request for the same key press fails as well.
        QCOMPARE(m_recorder->requests, std::vector<TControlRequest>{kContextOne});
        CheckOnlyTheMissingFileWarning(boxes);
    }

    void f1WithFilePopUpOpenAsksForContextOne()
    {
        auto form = ShowForm();
        QVERIFY(form);
        form->FilePopUp->popup(form->mapToGlobal(QPoint(300, 100)));
        // The key is sent only once the menu is the active popup.
        QTRY_VERIFY(QApplication::activePopupWidget() == form->FilePopUp);
        m_recorder->requests.clear();
        TBoxRecorder boxes;
        QTest::keyClick(form->FilePopUp, Qt::Key_F1);
        form->FilePopUp->close();
        QCOMPARE(m_recorder->requests, std::vector<TControlRequest>{kContextOne});
        CheckOnlyTheMissingFileWarning(boxes);
    }

    void f1InAJobBoxAsksForNothing()
    {
        auto form = ShowForm();
        QVERIFY(form);
        m_recorder->requests.clear();
        bool pressed = false;
        // ShowWarning returns only when its box is closed, so the keys must come from a timer that
        // fires in the box's own event loop. Escape then closes the box and lets ShowWarning
        // return.
        SetBoxObserver([&](QMessageBox& box) {
            QTimer::singleShot(0, &box, [&] {
                QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_F1);
                pressed = true;
                QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Escape);
            });
        });
        form->ShowWarning(TJobText::Words("Zumindest ein File auswählen!"));
        // The observer refers to the local flag, so it is removed before a check can leave the
        // test.
        SetBoxObserver({});
        // Without this, an empty list would also pass if no key had been sent.
        QVERIFY(pressed);
        QCOMPARE(m_recorder->requests, std::vector<TControlRequest>{});
    }

    void destroyingTheWindowClosesHelpTwiceAndPutsTheOldHandlerBack()
    {
        bool oldHandlerCalled = false;
        // Set before the window is made, so that this is the handler the window finds and later
        // puts back.
        AppHelp().OnHelp = [&](std::uint16_t, std::int32_t, bool&) {
            oldHandlerCalled = true;
            return true;
        };
        auto form = ShowForm();
        QVERIFY(form);
        QVERIFY(AppHelpHook);
        m_recorder->requests.clear();

        form.reset();

        QCOMPARE(m_recorder->requests, (std::vector<TControlRequest>{kCloseAll, kCloseAll}));
        QVERIFY(!AppHelpHook);
        bool callHelp = true;
        QVERIFY(AppHelp().OnHelp);
        AppHelp().OnHelp(HELP_CONTEXT, 1, callHelp);
        QVERIFY(oldHandlerCalled);
        // The handler refers to a local variable and must not outlive this test.
        AppHelp().OnHelp = nullptr;
    }

private:
    std::unique_ptr<TControlRequestRecorder> m_recorder;
};

QTEST_MAIN(TestFormHelp)
#include "tst_mainwindow_help.moc"
