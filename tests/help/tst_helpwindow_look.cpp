// How the help window looks on the user's desktop: every topic readable in a
// light and in a dark palette (text, headings, table heads and links each
// stand out from their ground), a palette change while the window is open
// re-colours the topic, and the window fits the screen it opens on, also at
// a scale factor of 2 (the CTest entries run this under Xvfb on a 1600x1000
// screen with QT_SCALE_FACTOR 1 and 2).

#include "HelpControl.h"
#include "HelpPalette.h"
#include "HelpViewer.h"

#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <QtTest>

#include <memory>

namespace {

// A dark theme as desktops ship it: light text on dark grey, a blue selection.
QPalette DarkPalette()
{
    // Roles not set here keep what a default-constructed palette holds. setColor without a group
    // sets the active, inactive and disabled colours alike, so the contrast does not depend on
    // which window has the focus.
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor text(0xee, 0xee, 0xee);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // About 2.3:1 against the base colour above, so a topic with links passes the 4.5:1 check only
    // if it is drawn with another link colour.
    palette.setColor(QPalette::Link, QColor(0x1a, 0x5f, 0xb4));  // too dark on this ground
    return palette;
}

QPalette LightPalette()
{
    // The factory hands ownership to the caller. The palette is returned by value and outlives the
    // style.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// One fragment that is hard to read, with what the failure message needs: the start of its text,
// both colours and their ratio.
struct TColourProblem {
    QString Text;
    QColor Foreground;
    QColor Ground;
    double Ratio;
};

// Every text fragment of the document whose colour does not stand out from
// the ground it is drawn on (its own, its table cell's, or the page's).
QList<TColourProblem> PoorContrast(const QTextBrowser& browser)
{
    QList<TColourProblem> problems;
    QTextDocument* document = browser.document();
    const QPalette palette = browser.palette();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // An image has no text colour, and blank text draws nothing that could be hard to
            // read.
            if (format.isImageFormat() || fragment.text().trimmed().isEmpty())
                continue;
            // Chosen in this order: the fragment's own colour, else the palette's link colour for
            // an anchor, else its text colour.
            QColor foreground = palette.color(QPalette::Text);
            if (format.foreground().style() != Qt::NoBrush)
                foreground = format.foreground().color();
            else if (format.isAnchor())
                foreground = palette.color(QPalette::Link);
            // Built up from the back, a later ground replacing an earlier one: the page, then the
            // table cell, then the fragment's own background.
            QColor ground = palette.color(QPalette::Base);
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            // Null outside a table, which leaves the page as the ground.
            if (QTextTable* table = cursor.currentTable()) {
                const QTextTableCellFormat cell = table->cellAt(fragment.position()).format().toTableCellFormat();
                // NoBrush means the cell sets no background and the page shows through.
                if (cell.background().style() != Qt::NoBrush)
                    ground = cell.background().color();
            }
            if (format.background().style() != Qt::NoBrush)
                ground = format.background().color();
            const double ratio = ContrastRatio(foreground, ground);
            // 4.5:1 is the WCAG AA minimum for normal text. It is applied to headings as well,
            // although WCAG asks less of large text.
            if (ratio < 4.5)
                problems.append({fragment.text().left(40), foreground, ground, ratio});
        }
    }
    return problems;
}

QString Describe(const QList<TColourProblem>& problems)
{
    QStringList lines;
    // Five examples keep the message short. mid() copes with a shorter list, and the count in
    // front still covers all problems.
    for (const TColourProblem& problem : problems.mid(0, 5))
        lines << QStringLiteral("'%1' %2 on %3 (%4:1)")
                     .arg(problem.Text, problem.Foreground.name(), problem.Ground.name())
                     .arg(problem.Ratio, 0, 'f', 2);
    return QStringLiteral("%1 fragments hard to read, e.g. %2").arg(problems.size()).arg(lines.join(u"; "));
}

bool HasTableHeadGround(const QTextBrowser& browser, const QColor& expected)
{
    // Looks at tables directly in the root frame, by their first cell; a table nested in another
    // is not visited.
    for (QTextFrame* frame : browser.document()->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            // As written into the style sheet: eight bits a channel.
            if (table->cellAt(0, 0).format().background().color().name() == expected.name())
                return true;
        }
    return false;
}

}  // namespace

// The tests share the application-wide palette: a test may change it, and cleanup sets the light
// one again for the next. The control stays loaded for the whole run and cleanup closes the
// windows.
class TestHelpWindowLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void contrastRatioAsWcagDefinesIt();
    void everyTopicReadsWellInThePalette_data();
    void everyTopicReadsWellInThePalette();
    void aNewPaletteRecoloursTheOpenTopic();
    void fittedGeometryKeepsTheWantedSizeWhereItFits_data();
    void fittedGeometryKeepsTheWantedSizeWhereItFits();
    void windowFitsTheScreenItOpensOn();

private:
    THelpWindow* Open();
};

void TestHelpWindowLook::initTestCase()
{
    // A fixed style keeps colours and sizes independent of the style the desktop would choose.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QVERIFY(LoadHtmlHelp());
}

void TestHelpWindowLook::cleanup()
{
    // Closed before the palette is reset, so no open topic is coloured anew just to be thrown
    // away.
    HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
    QApplication::setPalette(LightPalette());
}

THelpWindow* TestHelpWindowLook::Open()
{
    // Null if the request is refused or the widget is no THelpWindow, so callers check it before
    // use.
    return qobject_cast<THelpWindow*>(HelpWidget(HtmlHelpA(nullptr, VANTREL_TEST_CHM, HH_HELP_CONTEXT, 1)));
}

void TestHelpWindowLook::contrastRatioAsWcagDefinesIt()
{
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. Rounding to
    // hundredths avoids an exact comparison of doubles.
    QCOMPARE(qRound(ContrastRatio(Qt::black, Qt::white) * 100), 2100);
    // The lighter colour counts as the numerator whichever argument it is.
    QCOMPARE(ContrastRatio(Qt::white, Qt::black), ContrastRatio(Qt::black, Qt::white));
    QCOMPARE(ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
    // #767676 on white is the well-known lightest grey that passes 4.5:1.
    QVERIFY(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) >= 4.5);
    // One step lighter gives about 4.48:1, just under the limit, so the two greys pin the formula
    // from both sides.
    QVERIFY(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white) < 4.5);
}

void TestHelpWindowLook::everyTopicReadsWellInThePalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("topic");
    // Four topics in two palettes make eight rows, and a failure names both the palette and the
    // topic.
    for (const char* topic : {"/main.htm", "/media.htm", "/copy.htm", "/messages.htm"}) {
        QTest::addRow("light %s", topic) << false << QString::fromLatin1(topic);
        QTest::addRow("dark %s", topic) << true << QString::fromLatin1(topic);
    }
}

void TestHelpWindowLook::everyTopicReadsWellInThePalette()
{
    QFETCH(bool, dark);
    QFETCH(QString, topic);
    const QPalette palette = dark ? DarkPalette() : LightPalette();
    // Set before the window opens, so this covers the colours a topic is first loaded with; a
    // change while it is open has its own test.
    QApplication::setPalette(palette);
    THelpWindow* window = Open();
    QVERIFY(window);
    window->ShowTopic(topic);
    THelpBrowser* browser = window->Browser();
    // If the topic were not shown, the main topic would be measured in its place and the row would
    // pass for the wrong page.
    QCOMPARE(browser->source().path(), topic);
    // PoorContrast takes its default colours from the browser's palette, so its result means
    // something only if the browser took over the palette set above.
    QCOMPARE(browser->palette().color(QPalette::Base), palette.color(QPalette::Base));
    // An empty document has no fragments and therefore no problems, so it would pass unnoticed.
    QVERIFY(!browser->toPlainText().isEmpty());
    const QList<TColourProblem> problems = PoorContrast(*browser);
    QVERIFY2(problems.isEmpty(), qPrintable(Describe(problems)));
    if (topic == u"/media.htm")
        QVERIFY(HasTableHeadGround(*browser, TableHeadGround(palette)));
}

void TestHelpWindowLook::aNewPaletteRecoloursTheOpenTopic()
{
    THelpWindow* window = Open();
    QVERIFY(window);
    window->ShowTopic(QStringLiteral("/media.htm"));
    THelpBrowser* browser = window->Browser();
    // Expects the application to be in the light palette at this point, as cleanup leaves it after
    // the test before.
    QVERIFY(HasTableHeadGround(*browser, TableHeadGround(LightPalette())));
    QVERIFY(PoorContrast(*browser).isEmpty());

    // The desktop switches to its dark theme while the help is open.
    QApplication::setPalette(DarkPalette());
    // Retried, since the new colours may arrive only once events have been processed.
    QTRY_VERIFY(HasTableHeadGround(*browser, TableHeadGround(DarkPalette())));
    // Colouring the topic anew must not lose the reader's place and go back to the main topic.
    QCOMPARE(browser->source().path(), QStringLiteral("/media.htm"));
    const QList<TColourProblem> problems = PoorContrast(*browser);
    QVERIFY2(problems.isEmpty(), qPrintable(Describe(problems)));
}

void TestHelpWindowLook::fittedGeometryKeepsTheWantedSizeWhereItFits_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    // Centred in the available area: (1600 - 1000) / 2 = 300 and (1000 - 720) / 2 = 140.
    QTest::addRow("room enough") << QSize(1000, 720) << QRect(0, 0, 1600, 1000) << QRect(300, 140, 1000, 720);
    // 1600x1000 at scale 2, with a panel at the top.
    QTest::addRow("scale 2") << QSize(1000, 720) << QRect(0, 16, 800, 484) << QRect(20, 36, 760, 444);
    // The centring counts from the screen's own origin: 1600 + (1280 - 1000) / 2 = 1740, and (1024
    // - 720) / 2 = 152.
    QTest::addRow("second screen") << QSize(1000, 720) << QRect(1600, 0, 1280, 1024) << QRect(1740, 152, 1000, 720);
    // The margins alone need 40 of the 30 pixels, so the size is held at 1x1 instead of going
    // negative.
    QTest::addRow("tiny screen") << QSize(1000, 720) << QRect(0, 0, 30, 30) << QRect(0, 0, 1, 1);
}

void TestHelpWindowLook::fittedGeometryKeepsTheWantedSizeWhereItFits()
{
    QFETCH(QSize, wanted);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    // The last argument is the margin on each side. In the "scale 2" row, 800 - 40 = 760 and 484 -
    // 40 = 444 replace the wanted size, placed at 0 + 20 and 16 + 20.
    const QRect got = FittedGeometry(wanted, available, 20);
    QCOMPARE(got.size(), expected.size());
    // For a size held at 1x1 the position is left unchecked, so the one in that row carries no
    // meaning.
    if (expected.width() > 1)
        QCOMPARE(got, expected);
}

void TestHelpWindowLook::windowFitsTheScreenItOpensOn()
{
    // Empty when the variable is not set; the pixel ratio is then not checked, as it depends on
    // the screen.
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    THelpWindow* window = Open();
    QVERIFY(window);
    // Frame and pixel ratio are read once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QScreen* screen = window->screen();
    QVERIFY(screen);
    if (!scale.isEmpty())
        QCOMPARE(window->devicePixelRatio(), scale.toDouble());
    // Measured in device-independent pixels, like the window's own size: 1600 pixels at a factor
    // of 2 count as 800.
    const QRect available = screen->availableGeometry();
    // frameGeometry includes the title bar and borders, so they too have to lie within the
    // available area.
    QVERIFY2(available.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6 (device pixel ratio %7)")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())
                            .arg(window->devicePixelRatio())));
    // Where the screen has the room, the window keeps its full size.
    if (available.width() >= 1200 && available.height() >= 900)
        QCOMPARE(window->size(), QSize(1000, 720));
    else
        QVERIFY(window->width() >= available.width() / 2 && window->height() >= available.height() / 2);
}

// Defines main(), so this test is built as a program of its own, apart from the other help tests.
QTEST_MAIN(TestHelpWindowLook)
#include "tst_helpwindow_look.moc"
