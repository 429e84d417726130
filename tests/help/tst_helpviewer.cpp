// Our HTML Help control: the CHM reader on the built Vantrel.chm (context map,
// settings, contents), the help window it opens (topic with its images, links,
// contents pane, one window per file raised again), the search for the file by
// its bare name, close-all, unload, and the quiet failures (missing file,
// unknown context: no window, no message).

#include "ChmFile.h"
#include "HelpTestSupport.h"
#include "BoxRecorder.h"
#include "HelpViewer.h"
#include "HelpControl.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTreeWidget>
#include <QtTest>

#include <set>

// Checks the CHM reader by itself and then the window built on it. The reader tests call TChmFile,
// MapTopicToObject, DecodeHelpText and ParseContents directly; the window tests send requests
// through HtmlHelpA, mostly by way of OpenContext(), and examine the THelpWindow behind the
// returned handle. initTestCase() makes a temporary folder with a good CHM and a junk file the
// current one, and the bare file names in the tests rely on that. init() loads the control and
// activates a plain window, against which later checks of activation and visible windows are made;
// cleanup() closes all help windows and unloads, so that no test inherits a window.
class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void readerMapsContextOneToTheMainTopic();
    void readerReadsTheFilesSettings();
    void topicNamesMapToObjects_data();
    void topicNamesMapToObjects();
    void textIsDecodedByItsCharsetOrAsCp1252_data();
    void textIsDecodedByItsCharsetOrAsCp1252();
    void contentsAreParsedFromLooseHtml();

    void contextOneShowsTheMainTopicWithItsImages();
    void linksLeadToTopicsOfTheSameFile();
    void contentsPaneShowsAndOpensTopics();
    void aSecondRequestRaisesTheSameWindow();
    void unopenableFileOrContextShowsNothing_data();
    void unopenableFileOrContextShowsNothing();
    void besideTheExecutableComesBeforeTheCurrentFolder();
    void closeAllClosesEveryHelpWindow();
    void unloadTakesTheWindowsDownFirst();

private:
    // Gives null when the request opened nothing, so callers check the result before they use it.
    THelpWindow* OpenContext(const char* file, std::uintptr_t context);

    // Holds Vantrel.chm and NotAChm.chm for the whole run; tests that add further files here
    // remove them again.
    QTemporaryDir m_folder;
    QString m_startFolder;
    std::unique_ptr<QWidget> m_other;  // stands in for the main window
};

void TestHelpViewer::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QFile::copy(QStringLiteral(VANTREL_TEST_CHM), m_folder.filePath(QStringLiteral("Vantrel.chm"))));
    QFile junk(m_folder.filePath(QStringLiteral("NotAChm.chm")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Filled with bytes that do not form a CHM header, so that opening fails on the content and
    // not because the file is absent or empty.
    junk.write(QByteArray(4096, 'x'));
    // Writes out what is still buffered, so the tests find the complete file on disk.
    junk.close();
    m_startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestHelpViewer::cleanupTestCase()
{
    // Leaves the temporary folder before it is deleted along with the test object; some systems
    // refuse to remove a folder that is still current.
    QDir::setCurrent(m_startFolder);
}

void TestHelpViewer::init()
{
    QVERIFY(LoadHtmlHelp());
    m_other = std::make_unique<QWidget>();
    m_other->setWindowTitle(QStringLiteral("Vantrel"));
    m_other->show();
    m_other->activateWindow();
    // Needed as the starting point: unopenableFileOrContextShowsNothing() later demands that this
    // window is still the active one.
    QVERIFY(QTest::qWaitForWindowActive(m_other.get()));
}

void TestHelpViewer::cleanup()
{
    // Runs after a failed test as well, where a window may have been left open. It also runs after
    // unloadTakesTheWindowsDownFirst(), so close-all and unload have to accept a control that is
    // already unloaded.
    HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
    m_other.reset();
    UnloadHtmlHelp();
}

THelpWindow* TestHelpViewer::OpenContext(const char* file, std::uintptr_t context)
{
    // qobject_cast passes a null widget on as null and turns a widget of another class into null,
    // so a request without a window and a wrong window both end up as null.
    return qobject_cast<THelpWindow*>(HelpWidget(HtmlHelpA(nullptr, file, HH_HELP_CONTEXT, context)));
}

// --- The reader ---

void TestHelpViewer::readerMapsContextOneToTheMainTopic()
{
    std::unique_ptr<TChmFile> chm = TChmFile::Open(QStringLiteral(VANTREL_TEST_CHM));
    QVERIFY(chm);
    QCOMPARE(chm->TopicForContext(1), std::optional<QString>(QStringLiteral("/main.htm")));
    // Numbers without an entry, among them 0, the direct neighbour of 1 and the largest 32-bit
    // value, have to give no topic instead of falling back to the default one.
    for (const std::uint32_t unknown : {0u, 2u, 15u, 0xFFFFFFFFu})
        QCOMPARE(chm->TopicForContext(unknown), std::nullopt);
    // The name from the context map goes to Read() unchanged; both use the form with a leading
    // slash.
    const std::optional<QByteArray> topic = chm->Read(QStringLiteral("/main.htm"));
    QVERIFY(topic);
    QVERIFY(topic->contains("<h1>The Vantrel window</h1>"));
}

void TestHelpViewer::readerReadsTheFilesSettings()
{
    std::unique_ptr<TChmFile> chm = TChmFile::Open(QStringLiteral(VANTREL_TEST_CHM));
    QVERIFY(chm);
    QCOMPARE(chm->Title(), QStringLiteral("Vantrel Help"));
    QCOMPARE(chm->DefaultTopic(), QStringLiteral("/main.htm"));
    QCOMPARE(chm->ContentsFile(), QStringLiteral("/Vantrel.hhc"));
    QVERIFY(chm->Exists(QStringLiteral("/window.png")));
    QVERIFY(!chm->Exists(QStringLiteral("/nothing.htm")));
    // An absent object is nullopt and not an empty byte array, which could also be an object of
    // length zero.
    QCOMPARE(chm->Read(QStringLiteral("/nothing.htm")), std::nullopt);
    // Junk and absence look the same to the caller: Open() returns null for both.
    QVERIFY(!TChmFile::Open(QStringLiteral("NotAChm.chm")));
    QVERIFY(!TChmFile::Open(QStringLiteral("NoSuchFile.chm")));
}

void TestHelpViewer::topicNamesMapToObjects_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("object");  // empty: none
    QTest::newRow("relative") << "main.htm"
                              << "/main.htm";
    QTest::newRow("rooted") << "/main.htm"
                            << "/main.htm";
    QTest::newRow("build path of the compiling machine") << "/work/main/build/default/help/chm/main.htm"
                                                         << "/main.htm";
    QTest::newRow("Windows build path") << "C:\\Projekte\\Vantrel\\help\\main.htm"
                                        << "/main.htm";
    // Among the objects of this test is /sub/page.htm but no /page.htm, so cutting the path down
    // to its last part would find nothing. The folders of the build machine have to go while "sub"
    // stays.
    QTest::newRow("subfolder kept") << "/home/x/help/sub/page.htm"
                                    << "/sub/page.htm";
    // The lookup knows /main.htm without an anchor, so the anchor has to be set aside for the
    // search and put back onto the result.
    QTest::newRow("anchor kept") << "/tmp/stage/main.htm#source"
                                 << "/main.htm#source";
    // In this form the name of the archive stands before the double colon and the object inside it
    // after.
    QTest::newRow("ms-its form") << "ms-its:Vantrel.chm::/sub/page.htm"
                                 << "/sub/page.htm";
    QTest::newRow("no such object") << "/tmp/stage/other.htm"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHelpViewer::topicNamesMapToObjects()
{
    QFETCH(QString, topic);
    QFETCH(QString, object);
    const std::set<QString> objects = {QStringLiteral("/main.htm"), QStringLiteral("/sub/page.htm")};
    // The lookup is passed in as a function, so the mapping can be tested against a made-up set of
    // objects without a CHM.
    const std::optional<QString> mapped =
        MapTopicToObject(topic, [&](const QString& o) { return objects.count(o) > 0; });
    // Turns "no object" into an empty string, which is how the rows above write it.
    QCOMPARE(mapped.value_or(QString()), object);
}

void TestHelpViewer::textIsDecodedByItsCharsetOrAsCp1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The one expected text for the first three rows, whose bytes differ. The euro sign, for
    // example, is e2 82 ac in UTF-8 but the single byte 80 in cp1252.
    const QString umlauts = QStringLiteral("Gr\u00f6\u00dfe \u20ac \u201cok\u201d");
    // The literal is split before the "e" because a hex escape takes every hex digit that follows;
    // "\x9fe" would be read as one oversized character.
    QTest::newRow("UTF-8 without a charset") << QByteArray(
        "Gr\xc3\xb6\xc3\x9f"
        "e \xe2\x82\xac \xe2\x80\x9cok\xe2\x80\x9d")
                                             << umlauts;
    // The byte f6 cannot begin a character in UTF-8, so these bytes are not valid UTF-8 and have
    // to be read as cp1252.
    QTest::newRow("cp1252 without a charset") << QByteArray(
        "Gr\xf6\xdf"
        "e \x80 \x93ok\x94") << umlauts;
    // The mark itself must not show up in the text: the expected string is the same as without it.
    QTest::newRow("UTF-8 byte-order mark") << QByteArray(
        "\xef\xbb\xbfGr\xc3\xb6\xc3\x9f"
        "e \xe2\x82\xac \xe2\x80\x9cok\xe2\x80\x9d")
                                           << umlauts;
    const QByteArray meta1252("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1252\">");
    // The tag remains part of the expected text, since decoding changes bytes into characters and
    // does not strip markup. fromLatin1 is enough for it because the tag is plain ASCII.
    QTest::newRow("charset windows-1252")
        << meta1252 + "\xf6\x80" << QString::fromLatin1(meta1252) + QStringLiteral("\u00f6\u20ac");
    const QByteArray metaLatin1("<META charset='ISO-8859-1'>");
    // In true Latin-1 the byte 80 is a control character. Web browsers read this label as cp1252
    // too, where it is the euro sign.
    QTest::newRow("Latin-1 label read as cp1252")
        << metaLatin1 + "\x80\xe4" << QString::fromLatin1(metaLatin1) + QStringLiteral("\u20ac\u00e4");
    const QByteArray metaUtf8("<meta charset=\"utf-8\">");
    QTest::newRow("charset utf-8") << metaUtf8 + "\xc3\xa4" << QString::fromLatin1(metaUtf8) + QStringLiteral("\u00e4");
    QTest::newRow("ASCII") << QByteArray("plain") << QStringLiteral("plain");
}

void TestHelpViewer::textIsDecodedByItsCharsetOrAsCp1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeHelpText(bytes), text);
}

void TestHelpViewer::contentsAreParsedFromLooseHtml()
{
    // Upper-case tags, unclosed <LI>, single quotes, an entity, a properties
    // object that is no entry, and a nested list.
    const QString hhc = QStringLiteral(
        "<HTML><BODY><OBJECT type=\"text/site properties\"><param name=\"ImageType\" value=\"Folder\"></OBJECT>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><PARAM name=\"Name\" value=\"Start &amp; Stop\">"
        "<PARAM name='Local' value='start.htm'></OBJECT>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Child\">"
        "<param name=\"Local\" value=\"sub\\child.htm#part\"></OBJECT></UL>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Heading only\"></OBJECT>"
        "</UL></BODY></HTML>");
    // The items belong to no tree widget, so the test owns them and deletes them at the end.
    const QList<QTreeWidgetItem*> top = ParseContents(hhc);
    // Two and not three or four: the properties object makes no entry, and "Child" hangs below the
    // first item.
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(0), QStringLiteral("Start & Stop"));
    // The Local value "start.htm" is stored with a leading slash, the form in which objects of the
    // file are named.
    QCOMPARE(top[0]->data(0, Qt::UserRole).toString(), QStringLiteral("/start.htm"));
    QCOMPARE(top[0]->childCount(), 1);
    QCOMPARE(top[0]->child(0)->text(0), QStringLiteral("Child"));
    // The backslash of the source becomes a slash and the anchor stays: "sub\child.htm#part" turns
    // into "/sub/child.htm#part".
    QCOMPARE(top[0]->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("/sub/child.htm#part"));
    QCOMPARE(top[1]->text(0), QStringLiteral("Heading only"));
    // A heading without a Local value carries no target.
    QCOMPARE(top[1]->data(0, Qt::UserRole).toString(), QString());
    // Deleting the top items is enough, as a QTreeWidgetItem deletes its children.
    qDeleteAll(top);
}

// --- The help window ---

void TestHelpViewer::contextOneShowsTheMainTopicWithItsImages()
{
    THelpWindow* window = OpenContext("Vantrel.chm", 1);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QVERIFY(!window->parentWidget());
    QCOMPARE(window->windowTitle(), QStringLiteral("Vantrel Help"));
    QTRY_COMPARE(QApplication::activeWindow(), window);

    THelpBrowser* browser = window->Browser();
    // The address is the scheme "chm:" followed by the object's name in the file, so /main.htm
    // becomes chm:/main.htm.
    QCOMPARE(browser->source(), QUrl(QStringLiteral("chm:/main.htm")));
    const QString text = browser->toPlainText();
    QVERIFY(text.contains(QStringLiteral("The Vantrel window")));
    QVERIFY(text.contains(QStringLiteral("Make Albums every")));
    QVERIFY(text.contains(QStringLiteral("Disk002, \u2026")));  // UTF-8 read as such

    int images = 0;
    // Images sit in the document as fragments with an image format, so the search goes through the
    // fragments of each block.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            // Asks the document by the same name the topic uses; a null image here means that the
            // picture did not come out of the CHM.
            const QVariant resource = browser->document()->resource(QTextDocument::ImageResource, QUrl(name));
            const QImage image = resource.value<QImage>();
            QVERIFY2(!image.isNull(), qPrintable(name));
            QCOMPARE(image.size(), QSize(727, 439));  // window.png: the real window's client area
            ++images;
        }
    }
    // Without this count the loop would also pass for a topic that has no image at all.
    QCOMPARE(images, 1);
}

void TestHelpViewer::linksLeadToTopicsOfTheSameFile()
{
    THelpWindow* window = OpenContext("Vantrel.chm", 1);
    QVERIFY(window);
    THelpBrowser* browser = window->Browser();

    // Emits what a click on the link would, which saves finding the link's place on the screen.
    emit browser->anchorClicked(QUrl(QStringLiteral("media.htm")));
    QCOMPARE(browser->source(), QUrl(QStringLiteral("chm:/media.htm")));
    // The address alone could change without the topic being loaded, so a piece of the topic's
    // text is checked as well.
    QVERIFY(browser->toPlainText().contains(QStringLiteral("676,331,520")));

    emit browser->anchorClicked(QUrl(QStringLiteral("messages.htm#rename")));
    QCOMPARE(browser->source(), QUrl(QStringLiteral("chm:/messages.htm#rename")));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Renaming to")));

    // A link to nothing in the file leaves the topic as it is.
    emit browser->anchorClicked(QUrl(QStringLiteral("nothing.htm")));
    QCOMPARE(browser->source(), QUrl(QStringLiteral("chm:/messages.htm#rename")));

    // The history is main, media, messages. One step back leads to media, which also shows that
    // the dead link left no entry of its own.
    browser->backward();
    QCOMPARE(browser->source(), QUrl(QStringLiteral("chm:/media.htm")));
}

void TestHelpViewer::contentsPaneShowsAndOpensTopics()
{
    THelpWindow* window = OpenContext("Vantrel.chm", 1);
    QVERIFY(window);
    QTreeWidget* contents = window->Contents();
    QStringList titles;
    for (int i = 0; i < contents->topLevelItemCount(); ++i)
        titles << contents->topLevelItem(i)->text(0);
    QCOMPARE(titles,
             (QStringList{QStringLiteral("The Vantrel window"), QStringLiteral("Media and their capacities"),
                          QStringLiteral("What a Copy makes"), QStringLiteral("Messages")}));
    QCOMPARE(contents->topLevelItem(0)->childCount(), 2);
    QCOMPARE(contents->topLevelItem(2)->child(0)->text(0), QStringLiteral("Albums"));
    QCOMPARE(contents->currentItem(), contents->topLevelItem(0));  // follows the topic shown

    QTreeWidgetItem* media = contents->topLevelItem(1);
    const QRect rect = contents->visualItemRect(media);
    QVERIFY(rect.isValid());
    // visualItemRect() gives coordinates of the viewport, and a scroll area takes its mouse input
    // there, so the click goes to the viewport and not to the tree itself.
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(window->Browser()->source(), QUrl(QStringLiteral("chm:/media.htm")));
}

void TestHelpViewer::aSecondRequestRaisesTheSameWindow()
{
    THelpWindow* first = OpenContext("Vantrel.chm", 1);
    QVERIFY(first);
    // Moves away from the main topic, so that the check of the source further down can tell
    // whether the second request really navigated.
    emit first->Browser()->anchorClicked(QUrl(QStringLiteral("copy.htm")));

    // The user closes the help window and goes back to the main window.
    first->close();
    // Closing by the user just hides the window. It has to stay alive, because the next request is
    // expected to return the same object.
    QVERIFY(!first->isVisible());
    m_other->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_other.get());

    THelpWindow* second = OpenContext("Vantrel.chm", 1);
    QCOMPARE(second, first);
    QVERIFY(second->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), second);
    // The window was left at copy.htm; raising it is not enough, it has to go back to the topic of
    // the requested context.
    QCOMPARE(second->Browser()->source(), QUrl(QStringLiteral("chm:/main.htm")));

    // Minimised, it comes back as well.
    second->showMinimized();
    m_other->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_other.get());
    QCOMPARE(OpenContext("Vantrel.chm", 1), first);
    // A minimised window still counts as visible in Qt, so isVisible() could not show that it was
    // restored.
    QVERIFY(!first->isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), first);
    QCOMPARE(VisibleWindowsBut({m_other.get()}).size(), 1);
}

void TestHelpViewer::unopenableFileOrContextShowsNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("context");
    QTest::newRow("no such file") << "NoSuchHelp.chm" << 1;
    QTest::newRow("not a CHM") << "NotAChm.chm" << 1;
    QTest::newRow("unknown context") << "Vantrel.chm" << 2;
    QTest::newRow("context 0") << "Vantrel.chm" << 0;
    // The name exists on disk, so a mere check for existence would let it through.
    QTest::newRow("a folder") << "." << 1;
    QTest::newRow("empty name") << "" << 1;
}

void TestHelpViewer::unopenableFileOrContextShowsNothing()
{
    QFETCH(QString, file);
    QFETCH(int, context);
    // Records any message box. The warning about a missing file belongs to the help hook; the
    // control by itself has to stay silent.
    TBoxRecorder answerer;
    // Keeps the converted name alive while the pointer from constData() is in use.
    const QByteArray name = file.toLocal8Bit();
    QVERIFY(!HtmlHelpA(nullptr, name.constData(), HH_HELP_CONTEXT, std::uintptr_t(context)));
    // Gives a window or box that was only queued the chance to appear before the checks.
    QCoreApplication::processEvents();
    QVERIFY(VisibleWindowsBut({m_other.get()}).isEmpty());
    QVERIFY(answerer.Boxes.empty());
    QCOMPARE(QApplication::activeWindow(), m_other.get());

    // A null file is no request either.
    QVERIFY(!HtmlHelpA(nullptr, nullptr, HH_HELP_CONTEXT, 1));
}

void TestHelpViewer::besideTheExecutableComesBeforeTheCurrentFolder()
{
    // The same bare name in two places: a CHM beside the executable, junk in
    // the current folder. The control has to take the one beside the executable.
    const QString name = QStringLiteral("VantrelOrderProbe.chm");
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    // A copy left by an aborted run would make the next line fail, since QFile::copy does not
    // overwrite. The folder of the executable is not a temporary one.
    QFile::remove(beside);
    QVERIFY(QFile::copy(QStringLiteral(VANTREL_TEST_CHM), beside));
    QVERIFY(QFile::copy(QStringLiteral("NotAChm.chm"), name));
    // Runs on every way out, including a failed check. The windows are closed before the files
    // they show are removed.
    auto removeBoth = qScopeGuard([&] {
        HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
        QFile::remove(beside);
        QFile::remove(name);
    });

    THelpWindow* window = OpenContext("VantrelOrderProbe.chm", 1);
    QVERIFY(window);
    // Compared in canonical form, so that symbolic links on the way to the executable make no
    // difference.
    QCOMPARE(window->FilePath(), QFileInfo(beside).canonicalFilePath());

    // Gone from beside the executable: the current folder's file is next, and it is junk.
    HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
    QVERIFY(QFile::remove(beside));
    QCOMPARE(OpenContext("VantrelOrderProbe.chm", 1), static_cast<THelpWindow*>(nullptr));
}

void TestHelpViewer::closeAllClosesEveryHelpWindow()
{
    // The same content under another name: windows are kept apart by file and not by title or
    // topic.
    QVERIFY(QFile::copy(QStringLiteral("Vantrel.chm"), QStringLiteral("Second.chm")));
    auto removeCopy = qScopeGuard([] { QFile::remove(QStringLiteral("Second.chm")); });
    QPointer<THelpWindow> first = OpenContext("Vantrel.chm", 1);
    QPointer<THelpWindow> second = OpenContext("Second.chm", 1);
    QVERIFY(first && second);
    QVERIFY(first != second);  // one window per file
    QCOMPARE(VisibleWindowsBut({m_other.get()}).size(), 2);

    // Close-all has no window to hand back, so its result is null even when it succeeds.
    QVERIFY(!HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0));
    // The windows have to be destroyed when the call returns, as no events are processed in
    // between; a window merely hidden would leave the pointer set.
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    QVERIFY(VisibleWindowsBut({m_other.get()}).isEmpty());

    // A later request opens a new window.
    QVERIFY(OpenContext("Vantrel.chm", 1));
}

void TestHelpViewer::unloadTakesTheWindowsDownFirst()
{
    QPointer<THelpWindow> window = OpenContext("Vantrel.chm", 1);
    QVERIFY(window);
    UnloadHtmlHelp();
    QVERIFY(window.isNull());
    QVERIFY(!HtmlHelpInstalled());
    // A request does not load the control again by itself: after the unload it opens nothing until
    // LoadHtmlHelp() is called.
    QCOMPARE(OpenContext("Vantrel.chm", 1), static_cast<THelpWindow*>(nullptr));
    QVERIFY(VisibleWindowsBut({m_other.get()}).isEmpty());
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
