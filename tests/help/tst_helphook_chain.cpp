// Help hooks whose lifetimes overlap out of turn (two main windows, as tests
// make them): no release may put back the handler of a hook already gone.
#include <QApplication>
#include <QTest>

#include <memory>

#include "AppHelp.h"
#include "Application.h"
#include "HelpControl.h"
#include "HelpHook.h"
#include "MainWindowFixture.h"

namespace {

// Answers HELP_INDEX as handled when a hook is installed (the hook shows
// nothing for it); false when the slot is empty or holds only the default.
bool AHookAnswers()
{
    return AppHelp().OnHelp && AppHelp().HelpCommand(HELP_INDEX, 0);
}

}  // namespace

class TestHelpHookChain : public QObject {
    Q_OBJECT
private slots:
    void init();
    void hooksReleasedInAnyOrder_data();
    void hooksReleasedInAnyOrder();
    void twoWindowsShareOneHook_data();
    void twoWindowsShareOneHook();
};

void TestHelpHookChain::init()
{
    AppHelp().OnHelp = nullptr;
}

void TestHelpHookChain::hooksReleasedInAnyOrder_data()
{
    QTest::addColumn<bool>("firstGoesFirst");
    QTest::addColumn<bool>("handlerBefore");
    QTest::newRow("last in, first out") << false << true;
    QTest::newRow("first in, first out") << true << true;
    QTest::newRow("first in, first out, empty slot before") << true << false;
}

void TestHelpHookChain::hooksReleasedInAnyOrder()
{
    QFETCH(bool, firstGoesFirst);
    QFETCH(bool, handlerBefore);
    int beforeCalls = 0;
    if (handlerBefore) {
        AppHelp().OnHelp = [&beforeCalls](std::uint16_t, std::int32_t, bool&) {
            ++beforeCalls;
            return false;
        };
    }
    auto first = std::make_unique<THookHelpSystem>("Vantrel.chm", "");
    auto second = std::make_unique<THookHelpSystem>("Vantrel.chm", "");
    QVERIFY(AHookAnswers());

    (firstGoesFirst ? first : second).reset();
    QVERIFY(AHookAnswers());  // the other hook still answers
    (firstGoesFirst ? second : first).reset();

    // Back to what was there before either hook, and nothing of theirs left.
    QVERIFY(!AHookAnswers());
    QCOMPARE(bool(AppHelp().OnHelp), handlerBefore);
    QCOMPARE(beforeCalls, handlerBefore ? 1 : 0);
}

void TestHelpHookChain::twoWindowsShareOneHook_data()
{
    QTest::addColumn<bool>("firstGoesFirst");
    QTest::newRow("second window closed first") << false;
    QTest::newRow("first window closed first") << true;
}

void TestHelpHookChain::twoWindowsShareOneHook()
{
    QFETCH(bool, firstGoesFirst);
    auto first = std::make_unique<TForm1>();
    THookHelpSystem* hook = AppHelpHook.get();
    QVERIFY(hook);
    auto second = std::make_unique<TForm1>();
    QCOMPARE(AppHelpHook.get(), hook);  // one hook, owned by the window that made it
    QVERIFY(AHookAnswers());

    if (firstGoesFirst) {
        first.reset();
        QVERIFY(!AppHelpHook);
        QVERIFY(!AppHelp().OnHelp);  // nothing points at the released hook
        second.reset();
    } else {
        second.reset();
        QCOMPARE(AppHelpHook.get(), hook);
        QVERIFY(AHookAnswers());
        first.reset();
    }
    QVERIFY(!AppHelpHook);
    QVERIFY(!AppHelp().OnHelp);
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestHelpHookChain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helphook_chain.moc"
