// The help hook: every request handled, the warning when the control is
// missing (on every F1), the open-a-topic request with the hook's settings,
// and the order at exit: close-all, then the release with a second close-all
// before the previous handler is back.

#include "HelpTestSupport.h"
#include "MainWindowFixture.h"
#include "BoxRecorder.h"
#include "HelpControl.h"
#include "HelpHook.h"

#include <QtTest>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Drives THookHelpSystem on a real TForm1 and records what arrives at the help control. init()
// first sets an observer that stores requests in m_requests, then puts a counting handler into
// AppHelp().OnHelp, so a hook made by a test finds that handler as the previous one. A test then
// creates its hook, sends requests directly or through PressF1(), and compares the record with
// what it expects. While the observer records a request it also probes through HookInstalled()
// whether the hook is still in the slot, which is how the order at exit becomes visible.
struct TSeenRequest {
    THelpHandle caller;
    std::string file;
    unsigned command;
    std::uintptr_t data;
    // Taken while the request is being delivered, not afterwards; this tells a close-all sent
    // before the old handler is back from one sent after it.
    bool hookStillInstalled;
    bool operator==(const TSeenRequest&) const = default;
};

// Readable on failure, unlike a vector of structs.
QStringList Describe(const std::vector<TSeenRequest>& requests)
{
    // One string for each request, so that a failed QCOMPARE prints the differing request with its
    // fields.
    QStringList lines;
    for (const TSeenRequest& r : requests)
        lines << QStringLiteral("caller %1, file \"%2\", command %3, data %4, hook %5")
                     .arg(quintptr(r.caller.Native()))
                     .arg(QString::fromStdString(r.file))
                     .arg(r.command)
                     .arg(r.data)
                     .arg(r.hookStillInstalled ? "installed" : "gone");
    return lines;
}

}  // namespace

class TestHelpHook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void missingControlWarnsOnEveryF1AndEndsQuietly_data();
    void missingControlWarnsOnEveryF1AndEndsQuietly();
    void exitSendsCloseAllTwiceThenPutsTheOldHandlerBack();
    void exitClosesTheOpenHelpWindow();
    void hookAnswersEveryRequestAsHandled_data();
    void hookAnswersEveryRequestAsHandled();
    void f1OpensTheTopicWithTheHooksSettings_data();
    void f1OpensTheTopicWithTheHooksSettings();
    void noExceptionLeavesTheHelpPath();

private:
    void PressF1();
    // Whether AppHelp().OnHelp is still the hook: the hook swallows a
    // non-context request, the previous handler counts it.
    bool HookInstalled();

    // Lives as long as the test object and deletes its folder with it, so the process has to leave
    // the folder before that; cleanupTestCase() does.
    QTemporaryDir m_folder;
    QString m_startFolder;
    std::unique_ptr<TForm1> m_form;
    std::vector<TSeenRequest> m_requests;
    // Counts calls that got past the hook. HookInstalled() raises it too when no hook is in place,
    // so a test that probes after the release has to expect that extra call.
    int m_oldHandlerCalls = 0;
};

void TestHelpHook::initTestCase()
{
    InstallHelpKey();
    // The control finds the help file by its bare name in the current folder.
    QVERIFY(m_folder.isValid());
    QVERIFY(QFile::copy(QStringLiteral(VANTREL_TEST_CHM), m_folder.filePath(QStringLiteral("Vantrel.chm"))));
    // Kept before the change, because the way back is not known afterwards.
    m_startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestHelpHook::cleanupTestCase()
{
    QDir::setCurrent(m_startFolder);
}

void TestHelpHook::init()
{
    // A load result sticks until the next unload, even a failed one, so the state is cleared
    // before the control is loaded for this test.
    UnloadHtmlHelp();
    QVERIFY(LoadHtmlHelp());
    m_requests.clear();
    m_oldHandlerCalls = 0;
    // The real window without its own hook: each test installs the hook it examines.
    m_form = ShowForm();
    QVERIFY(m_form);
    // Has to come before the slot is filled below: the release of the window's own hook changes
    // OnHelp, and the counting handler must be the one the test's hook finds.
    AppHelpHook.reset();
    // The probe inside the observer sends HELP_INDEX, which the hook answers without asking the
    // control, so recording one request does not set off another.
    SetHtmlHelpObserver([this](const THtmlHelpRequest& r) {
        m_requests.push_back({r.caller, r.file, r.command, r.data, HookInstalled()});
    });
    // Returns false and leaves callHelp alone, as a handler that does nothing with the request;
    // only the count shows that it was reached.
    AppHelp().OnHelp = [this](std::uint16_t, std::int32_t, bool&) {
        ++m_oldHandlerCalls;
        return false;
    };
}

void TestHelpHook::cleanup()
{
    // The observer goes first, so that nothing sent during the teardown is recorded or probed.
    // This also drops the throwing observer of noExceptionLeavesTheHelpPath().
    SetHtmlHelpObserver(nullptr);
    AppHelp().OnHelp = nullptr;
    m_form.reset();
    UnloadHtmlHelp();
}

bool TestHelpHook::HookInstalled()
{
    // An empty slot holds no hook, and there would be nothing to call.
    if (!AppHelp().OnHelp)
        return false;
    // With the hook in place the count stays, say 0 before and 0 after, and the result is true.
    // Without it the old handler takes the call, 0 becomes 1, and the result is false. That 1
    // remains in the count.
    const int before = m_oldHandlerCalls;
    bool callHelp = true;
    AppHelp().OnHelp(HELP_INDEX, 0, callHelp);
    return m_oldHandlerCalls == before;
}

void TestHelpHook::PressF1()
{
    // A closed warning box need not hand the activation back on every platform.
    m_form->activateWindow();
    // focusWidget() is null while no window of the application is active, so the activation has to
    // arrive before the focus can be checked below.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto* go = m_form->findChild<QWidget*>(QStringLiteral("Go"));
    go->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), go);
    // Sent to the window rather than to the button, so the key takes Qt's normal way to the focus
    // widget.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_F1);
}

void TestHelpHook::missingControlWarnsOnEveryF1AndEndsQuietly_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("no such library") << "libvantrel-no-such-chm.so.1";
    // The C math library can be opened on Linux but lacks the chm functions, so this load fails at
    // the lookup of the functions and not at the opening.
    QTest::newRow("a library without chmlib's entry points") << "libm.so.6";
}

void TestHelpHook::missingControlWarnsOnEveryF1AndEndsQuietly()
{
    QFETCH(QString, library);
    // init() has already loaded the real control; without this unload its result would stand and
    // the library named here would not be tried.
    UnloadHtmlHelp();
    QVERIFY(!LoadHtmlHelp(library.toLocal8Bit().constData()));
    QVERIFY(!HtmlHelpInstalled());
    QVERIFY(!LoadHtmlHelp());  // decided once: a second load changes nothing
    QVERIFY(!HtmlHelpInstalled());

    TBoxRecorder answerer;
    auto hook = std::make_unique<THookHelpSystem>("Vantrel.chm", "");
    PressF1();
    PressF1();

    QCOMPARE(answerer.Boxes.size(), 2);
    for (const TShownBox& box : answerer.Boxes) {
        QCOMPARE(box.text, QStringLiteral("MS Html Help is not installed on this PC."));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    }
    QVERIFY(m_requests.empty());
    QVERIFY(VisibleWindowsBut({m_form.get()}).isEmpty());

    // Exit: both close-alls are skipped, the previous handler comes back.
    CloseAllHelpWindows();
    hook.reset();
    QVERIFY(m_requests.empty());
    // Both F1 presses and the exit went past without the old handler, although no control was
    // there. The direct HelpCommand below is the first call to reach it, hence exactly 1.
    QCOMPARE(m_oldHandlerCalls, 0);
    AppHelp().HelpCommand(HELP_CONTEXT, 1);
    QCOMPARE(m_oldHandlerCalls, 1);
    QCOMPARE(answerer.Boxes.size(), 2);
}

void TestHelpHook::exitSendsCloseAllTwiceThenPutsTheOldHandlerBack()
{
    auto hook = std::make_unique<THookHelpSystem>("Vantrel.chm", "");
    QVERIFY(HookInstalled());

    // FormDestroy's order: CloseAllHelpWindows, then the release.
    CloseAllHelpWindows();
    hook.reset();

    // The last field is what matters: the second close-all comes from hook.reset(), and true means
    // the hook still held the slot at that moment.
    const TSeenRequest closeAll{nullptr, "", HH_CLOSE_ALL, 0, true};
    const std::vector<TSeenRequest> expected = {closeAll, closeAll};
    QCOMPARE(Describe(m_requests), Describe(expected));
    QVERIFY(!HookInstalled());
    // The probe at the start and the two from the observer were swallowed by the hook, so they do
    // not count here.
    QCOMPARE(m_oldHandlerCalls, 1);  // the probe above reached the old handler
}

void TestHelpHook::exitClosesTheOpenHelpWindow()
{
    auto hook = std::make_unique<THookHelpSystem>("Vantrel.chm", "");
    PressF1();
    QTRY_COMPARE(VisibleWindowsBut({m_form.get()}).size(), 1);
    // A QPointer becomes null when the widget is destroyed, not when it is hidden. The check after
    // CloseAllHelpWindows() therefore demands that the window is deleted by the time the call
    // returns.
    QPointer<QWidget> help = VisibleWindowsBut({m_form.get()}).first();

    CloseAllHelpWindows();
    QVERIFY(help.isNull());
    hook.reset();

    std::vector<unsigned> commands;
    for (const TSeenRequest& r : m_requests)
        commands.push_back(r.command);
    QCOMPARE(commands, (std::vector<unsigned>{HH_HELP_CONTEXT, HH_CLOSE_ALL, HH_CLOSE_ALL}));
}

void TestHelpHook::hookAnswersEveryRequestAsHandled_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("windowDefinition");
    QTest::addColumn<int>("context");
    // Separate from the warning: a request for a missing topic reaches the control and stays
    // silent, while one for a missing file reaches it and brings up a box.
    QTest::addColumn<bool>("reachesTheControl");
    QTest::addColumn<QString>("warning");  // empty: no box at all
    // A help file that is nowhere the control looks never leaves F1 unanswered.
    QTest::newRow("HELP_CONTEXT, file missing")
        << int(HELP_CONTEXT) << "NoSuchHelp.chm"
        << "" << 1 << true << QStringLiteral("The help file NoSuchHelp.chm was not found.");
    QTest::newRow("HELP_CONTEXT, file missing, window definition")
        << int(HELP_CONTEXT) << "NoSuchHelp.chm"
        << "main" << 1 << true << QStringLiteral("The help file NoSuchHelp.chm was not found.");
    // The file is there without that topic: what the control shows is its own affair.
    QTest::newRow("HELP_CONTEXT, file there, no such topic") << int(HELP_CONTEXT) << "Vantrel.chm"
                                                             << "" << 2 << true << QString();
    QTest::newRow("HELP_CONTEXT, file there, window definition, no such topic") << int(HELP_CONTEXT) << "Vantrel.chm"
                                                                                << "main" << 2 << true << QString();
    QTest::newRow("HELP_QUIT") << int(HELP_QUIT) << "NoSuchHelp.chm"
                               << "" << 1 << false << QString();
    QTest::newRow("HELP_INDEX") << int(HELP_INDEX) << "NoSuchHelp.chm"
                                << "" << 1 << false << QString();
    QTest::newRow("HELP_CONTEXTPOPUP") << int(HELP_CONTEXTPOPUP) << "NoSuchHelp.chm"
                                       << "" << 1 << false << QString();
    QTest::newRow("HELP_KEY") << 0x101 << "NoSuchHelp.chm"
                              << "" << 1 << false << QString();
}

void TestHelpHook::hookAnswersEveryRequestAsHandled()
{
    QFETCH(int, command);
    QFETCH(QString, helpFile);
    QFETCH(QString, windowDefinition);
    QFETCH(int, context);
    QFETCH(bool, reachesTheControl);
    QFETCH(QString, warning);
    TBoxRecorder answerer;
    // Declared after the recorder and so destroyed before it; the hook's release still runs with
    // the recorder in place.
    THookHelpSystem hook(helpFile.toStdString(), windowDefinition.toStdString());
    // Starts as true, so that false afterwards proves the hook wrote it.
    bool callHelp = true;
    const bool handled = AppHelp().OnHelp(std::uint16_t(command), context, callHelp);
    QVERIFY(handled);
    QVERIFY(!callHelp);
    if (reachesTheControl) {
        // The window definition travels in the file name behind a '>': "NoSuchHelp.chm" with
        // "main" is requested as "NoSuchHelp.chm>main".
        const QString file = windowDefinition.isEmpty() ? helpFile : helpFile + u'>' + windowDefinition;
        const std::vector<TSeenRequest> expected = {
            {nullptr, file.toStdString(), HH_HELP_CONTEXT, std::uintptr_t(context), true}};
        QCOMPARE(Describe(m_requests), Describe(expected));
    } else {
        QVERIFY(m_requests.empty());
    }
    // No help window; the one warning box where the file is missing, nothing
    // else of Vantrel's own; the old handler is never asked.
    QCoreApplication::processEvents();
    if (warning.isEmpty()) {
        QVERIFY(answerer.Boxes.empty());
    } else {
        QCOMPARE(answerer.Boxes.size(), 1);
        QCOMPARE(answerer.Boxes[0].caption, QStringLiteral("Vantrel"));
        QCOMPARE(answerer.Boxes[0].text, warning);
        QCOMPARE(answerer.Boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(answerer.Boxes[0].buttons, QStringList{QStringLiteral("OK")});
    }
    QVERIFY(VisibleWindowsBut({m_form.get()}).isEmpty());
    QCOMPARE(m_oldHandlerCalls, 0);
}

void TestHelpHook::f1OpensTheTopicWithTheHooksSettings_data()
{
    QTest::addColumn<QString>("windowDefinition");
    QTest::addColumn<QString>("fileAsRequested");
    QTest::newRow("default window") << ""
                                    << "Vantrel.chm";
    QTest::newRow("named window definition") << "main"
                                             << "Vantrel.chm>main";
}

void TestHelpHook::f1OpensTheTopicWithTheHooksSettings()
{
    QFETCH(QString, windowDefinition);
    QFETCH(QString, fileAsRequested);
    THookHelpSystem hook("Vantrel.chm", windowDefinition.toStdString());
    PressF1();

    // The data 1 is the help context of the window, although the focus is on the Go button when F1
    // is pressed.
    const std::vector<TSeenRequest> expected = {{nullptr, fileAsRequested.toStdString(), HH_HELP_CONTEXT, 1, true}};
    QCOMPARE(Describe(m_requests), Describe(expected));
    const QWidgetList shown = VisibleWindowsBut({m_form.get()});
    // Ends the test when no window is there, so first() below is not called on an empty list.
    QCOMPARE(shown.size(), 1);
    QWidget* help = shown.first();
    QCOMPARE(help->windowTitle(), QStringLiteral("Vantrel Help"));
    QVERIFY(!help->parentWidget());  // the desktop called: not owned by our window
    // Activation is granted by the window system and may come later than the window itself, hence
    // the retry.
    QTRY_COMPARE(QApplication::activeWindow(), help);
}

void TestHelpHook::noExceptionLeavesTheHelpPath()
{
    // Replaces the recording observer, so every request that gets as far as the control throws.
    SetHtmlHelpObserver([](const THtmlHelpRequest&) { throw std::runtime_error("control failed"); });
    auto hook = std::make_unique<THookHelpSystem>("Vantrel.chm", "");
    bool callHelp = true;
    QVERIFY(AppHelp().OnHelp(HELP_CONTEXT, 1, callHelp));
    QVERIFY(!callHelp);
    PressF1();
    QVERIFY(VisibleWindowsBut({m_form.get()}).isEmpty());
    CloseAllHelpWindows();
    hook.reset();
    // CloseAllHelpWindows() and the release met the same throwing observer; the old handler has to
    // be back in the slot all the same.
    QVERIFY(!HookInstalled());
}

QTEST_MAIN(TestHelpHook)
#include "tst_helphook.moc"
