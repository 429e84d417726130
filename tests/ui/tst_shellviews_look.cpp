// How the shell views show themselves to a keyboard user and to one with a
// dark theme: the focused view's selection plainly differs from the others',
// renaming only by F2 or the menu (a slow second click does not), the current
// folder kept in view, whole names in tool tips where the view cuts them, the
// list's columns within its width, and the properties dialog in one language
// with its whole title.

#include "ComputerModel.h"
#include "ShellDialogs.h"
#include "ShellViewLook.h"
#include "ShellViews.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// QVERIFY2 in a helper returns from the helper alone: a file that cannot be opened marks the test
// failed, yet the calling test runs on. The content reaches the disk when file goes out of scope.
void MakeFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

QPalette DarkPalette()
{
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor text(0xee, 0xee, 0xee);
    // Only the first entry names std::pair. It settles the element type, and the plain braces
    // after it are converted to that type.
    for (auto [role, colour] : {std::pair{QPalette::Window, window},
                                {QPalette::WindowText, text},
                                {QPalette::Base, base},
                                {QPalette::AlternateBase, window},
                                {QPalette::Text, text},
                                {QPalette::Button, window},
                                {QPalette::ButtonText, text}})
        palette.setColor(role, colour);
    // Without a group, setColor writes the active, inactive and disabled colours alike, so this
    // must come before the inactive highlight is set, or it would overwrite it. The two highlights
    // then differ by 5 + 12 + 20 = 37 as Distance counts, far less than the 120 the focus test
    // asks for.
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The inactive selection one step away from the active one, as themes do.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x30, 0x78, 0xd0));
    return palette;
}

// Asks a fresh Fusion style for its palette rather than the application, whose palette may be the
// dark one at the time. The caller owns what the factory creates; the palette is returned by value
// and outlives the style.
QPalette LightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// The colour most pixels of rect have in view's rendering: the ground of an
// item, whatever text and icon it shows.
QColor GroundOf(QAbstractItemView& view, const QRect& rect)
{
    // The rectangle is in viewport coordinates, as visualRect gives it. The loops run over the
    // image's own size because on a scaled screen it has more pixels than rect.
    const QImage image = view.viewport()->grab(rect).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    // Starting from -1, the first colour is taken whatever its count. On a tie the one met first
    // stays, and hash order decides which that is. An image without pixels gives black.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return QColor(most);
}

// Sum of the differences per channel, from 0 for equal colours to 765 between black and white.
int Distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Looks under the viewport, where item views place their editors. A closed editor is hidden first
// and deleted later from the event loop, so hidden ones are passed over. Returns null when no
// editor is open.
QLineEdit* OpenEditor(const QAbstractItemView& view)
{
    for (QLineEdit* editor : view.viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Entries are the children of the list's root index, not of the model's root. An entry out of
// range gives an invalid index.
QModelIndex EntryIndex(const TShellListView& list, int entry)
{
    return list.model()->index(entry, 0, list.rootIndex());
}

// A window with a source tree and list and a destination tree, as the main
// window lays them out, sharing one folder.
struct TViews {
    // Must stay the first member: the views below take its address as their parent. It owns them
    // and deletes them when it is destroyed, so the struct needs no destructor.
    QWidget window;
    TShellTreeView* tree = new TShellTreeView(&window);
    TShellListView* list = new TShellListView(&window);
    TShellTreeView* other = new TShellTreeView(&window);

    // Only tree and list are bound to each other. The second tree stays on its own, so a test has
    // to select a path in it separately. The window is left hidden, and the views appear with it
    // once a test shows it.
    TViews()
    {
        window.resize(727, 439);
        tree->setGeometry(8, 16, 169, 185);
        list->setGeometry(192, 16, 513, 185);
        other->setGeometry(8, 232, 169, 185);
        BindShellViews(tree, list);
    }
};

}  // namespace

class TestShellViewsLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void focusedViewShowsItsSelectionPlainly_data();
    void focusedViewShowsItsSelectionPlainly();
    void slowSecondClickDoesNotRename();
    void currentFolderStaysInView();
    void deepFolderIsScrolledIntoViewSideways();
    void cutNamesShowWholeInToolTips();
    void listColumnsFitItsWidth();
    void propertiesDialogSpeaksOneLanguage_data();
    void propertiesDialogSpeaksOneLanguage();
};

void TestShellViewsLook::initTestCase()
{
    // Set before the first view or dialog is made. The properties test compares against German
    // texts.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication::setStyle(QStringLiteral("Fusion"));
}

// Runs after a failed row too. A failed check returns from the test at once and skips the close at
// its end, so a dialog can still be open here, and the dark row would otherwise leave its palette
// to the tests that follow.
void TestShellViewsLook::cleanup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<TShellPropertiesDialog*>(widget))
            widget->close();
    QApplication::setPalette(LightPalette());
}

void TestShellViewsLook::focusedViewShowsItsSelectionPlainly_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addRow("light") << false;
    QTest::addRow("dark") << true;
}

void TestShellViewsLook::focusedViewShowsItsSelectionPlainly()
{
    QFETCH(bool, dark);
    QApplication::setPalette(dark ? DarkPalette() : LightPalette());
    QTemporaryDir temp;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        MakeFile(temp.filePath(QLatin1String(name)));
    TViews views;
    views.window.show();
    views.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&views.window));
    views.tree->SelectPath(temp.path());
    views.other->SelectPath(temp.path());
    QTRY_COMPARE(views.list->EntryCount(), 3);
    views.list->selectionModel()->select(EntryIndex(*views.list, 1),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // Each view in turn has the focus; its selection must stand out from the
    // selection of the same view without the focus.
    const QList<QAbstractItemView*> views3 = {views.tree, views.list, views.other};
    for (QAbstractItemView* view : views3) {
        const QModelIndex selected = view->selectionModel()->selectedIndexes().value(0);
        QVERIFY(selected.isValid());
        view->scrollTo(selected);
        // A tree's row may reach beyond the view, which scrolls sideways.
        const QRect rect = view->visualRect(selected) & view->viewport()->rect();
        QWidget* elsewhere = view == views.list ? static_cast<QWidget*>(views.tree) : views.list;

        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        const QColor without = GroundOf(*view, rect);
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        const QColor with = GroundOf(*view, rect);
        const QColor page = view->palette().color(QPalette::Base);
        QVERIFY2(Distance(with, without) >= 120,
                 qPrintable(QStringLiteral("%1: selection %2 with the focus, %3 without")
                                .arg(view->objectName(), with.name(), without.name())));
        // Without the focus the selection still shows, just not in the strong colour.
        QVERIFY2(Distance(without, page) >= 24, qPrintable(without.name() + QStringLiteral(" on ") + page.name()));
        QCOMPARE(with, FocusedSelection(QApplication::palette()).Ground);
    }
}

void TestShellViewsLook::slowSecondClickDoesNotRename()
{
    QTemporaryDir temp;
    MakeFile(temp.filePath("lied.mp3"));
    QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("Ordner")));
    TViews views;
    views.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&views.window));
    // The tree stands on the subfolder while the list is then set to its parent, so both have an
    // item to click and rename.
    views.tree->SelectPath(temp.filePath("Ordner"));
    views.list->SetFolder(temp.path());
    QTRY_COMPARE(views.list->EntryCount(), 2);  // the folder, then the file

    // Finds the file by name, so the test holds whichever way the list sorts folders and files.
    const int fileRow = EntryIndex(*views.list, 0).data().toString() == QStringLiteral("lied.mp3") ? 0 : 1;
    const QPoint file = views.list->visualRect(EntryIndex(*views.list, fileRow)).center();
    const QPoint folder = views.tree->visualRect(views.tree->currentIndex()).center();
    // Click, pause longer than a double click, click the selected item again.
    for (auto [view, at] : {std::pair<QAbstractItemView*, QPoint>{views.list, file}, {views.tree, folder}}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // The last argument is a wait before the click. With an interval of 400 ms the second
        // click comes 500 ms after the first, too late to count as a double click, and the wait
        // below lasts 600 ms.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 100);
        // An editor would open one double-click interval after the second click.
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        QVERIFY2(!OpenEditor(*view), qPrintable(view->metaObject()->className()));
        // F2 still renames.
        QTest::keyClick(view, Qt::Key_F2);
        // Shows that the view can be edited at all; without this the check above would also pass
        // for a view that allows no renaming. Escape goes to the editor and drops the edit, so the
        // file keeps its name.
        QVERIFY(OpenEditor(*view));
        QTest::keyClick(OpenEditor(*view), Qt::Key_Escape);
        QTRY_VERIFY(!OpenEditor(*view));
    }
    QVERIFY(QFile::exists(temp.filePath("lied.mp3")));
}

void TestShellViewsLook::currentFolderStaysInView()
{
    QTemporaryDir temp;
    for (int i = 0; i < 40; ++i)
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'))));
    TShellTreeView tree;
    tree.resize(169, 185);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(temp.path());
    QTRY_COMPARE(tree.model()->rowCount(tree.currentIndex()), 40);
    tree.expand(tree.currentIndex());

    // Typing a name selects the folder and shows it.
    tree.setFocus();
    QTest::keyClicks(&tree, QStringLiteral("m30"));
    QTRY_COMPARE(tree.SelectedPath(), temp.filePath("m30"));
    // Its row in view from top to bottom, and the start of its name; the row
    // may reach beyond the view, which then scrolls sideways.
    auto inView = [&tree]() {
        const QRect row = tree.visualRect(tree.currentIndex());
        const QRect view = tree.viewport()->rect();
        return row.top() >= view.top() && row.bottom() <= view.bottom() && view.contains(row.topLeft());
    };
    QTRY_VERIFY(inView());

    // Folders appear above it, more than a screenful: it stays in view.
    for (int i = 0; i < 30; ++i)
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
    QTRY_COMPARE(tree.model()->rowCount(tree.currentIndex().parent()), 70);
    QCOMPARE(tree.SelectedPath(), temp.filePath("m30"));
    QTRY_VERIFY(inView());
}

// Ten levels below the temporary folder no narrow tree shows a name at its
// place: the tree scrolls sideways to the selected one instead of showing a
// blank row.
void TestShellViewsLook::deepFolderIsScrolledIntoViewSideways()
{
    QTemporaryDir temp;
    QString deep = temp.path();
    for (int level = 1; level <= 10; ++level)
        deep += QStringLiteral("/Ebene%1").arg(level, 2, 10, QLatin1Char('0'));
    QVERIFY(QDir().mkpath(deep));
    TShellTreeView tree;
    tree.resize(169, 185);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(deep);
    QTRY_COMPARE(tree.SelectedPath(), deep);
    QTRY_VERIFY(tree.horizontalScrollBar()->maximum() > 0);
    const QRect view = tree.viewport()->rect();
    QTRY_VERIFY2(view.contains(tree.visualRect(tree.currentIndex()).topLeft()),
                 qPrintable(QStringLiteral("row at %1 in a view %2 wide")
                                .arg(tree.visualRect(tree.currentIndex()).left())
                                .arg(view.width())));
    QVERIFY(tree.horizontalScrollBar()->value() > 0);
}

void TestShellViewsLook::cutNamesShowWholeInToolTips()
{
    QTemporaryDir temp;
    const QString longName = QStringLiteral("A very long name of a folder that no narrow tree can show");
    QVERIFY(QDir(temp.path()).mkdir(longName));
    QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("Kurz")));
    // 94 characters with the suffix, too wide for the name column of a list 513 pixels across.
    const QString longFile = QStringLiteral("%1.mp3").arg(QString(90, u'x'));
    MakeFile(temp.filePath(longFile));
    MakeFile(temp.filePath("k.mp3"));
    TViews views;
    views.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&views.window));
    views.tree->SelectPath(temp.path());
    QTRY_COMPARE(views.tree->model()->rowCount(views.tree->currentIndex()), 2);
    views.tree->expand(views.tree->currentIndex());
    QTRY_COMPARE(views.list->EntryCount(), 4);  // the two folders, then the two files

    // Persistent: the folder's rows may still be sorted while this waits.
    auto toolTipAt = [](QAbstractItemView* view, const QPersistentModelIndex& index) {
        QToolTip::hideText();  // goes after a short delay
        // A tip left from the last call would be taken for this item's. The texts in angle
        // brackets differ from both a name and the empty string, so a failed setup cannot pass for
        // "no tool tip".
        if (!QTest::qWaitFor([]() { return !QToolTip::isVisible(); }))
            return QStringLiteral("<the last tool tip stays>");
        view->scrollTo(index);
        // A long row can reach past the viewport, so only its visible part is used, and the point
        // lies 4 pixels in from the left at half height.
        const QRect rect = view->visualRect(index) & view->viewport()->rect();
        const QPoint at = rect.topLeft() + QPoint(4, rect.height() / 2);
        if (view->indexAt(at) != index)
            return QStringLiteral("<the item is not in view>");
        // Sent straight to the viewport, which saves hovering and waiting. sendEvent returns after
        // the view has handled it, so the tip can be read at once; an empty result means that none
        // was shown.
        QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QPersistentModelIndex folder = views.tree->ComputerModel()->IndexOf(temp.filePath(longName));
    const QPersistentModelIndex shortFolder = views.tree->ComputerModel()->IndexOf(temp.filePath("Kurz"));
    QVERIFY(folder.isValid() && shortFolder.isValid());
    views.tree->scrollTo(folder);
    QVERIFY(IsTextCut(views.tree, folder));
    QCOMPARE(toolTipAt(views.tree, folder), longName);
    QVERIFY(!IsTextCut(views.tree, shortFolder));
    QCOMPARE(toolTipAt(views.tree, shortFolder), QString());

    // Rows are looked up by name, not assumed from the sort order; -1 remains if a name is
    // missing.
    int longRow = -1;
    int shortRow = -1;
    for (int i = 0; i < views.list->EntryCount(); ++i) {
        const QString name = EntryIndex(*views.list, i).data().toString();
        longRow = name == longFile ? i : longRow;
        shortRow = name == QStringLiteral("k.mp3") ? i : shortRow;
    }
    QVERIFY(longRow >= 0 && shortRow >= 0);
    QCOMPARE(toolTipAt(views.list, EntryIndex(*views.list, longRow)), longFile);
    QCOMPARE(toolTipAt(views.list, EntryIndex(*views.list, shortRow)), QString());
    QToolTip::hideText();
}

void TestShellViewsLook::listColumnsFitItsWidth()
{
    QTemporaryDir temp;
    // Sizes run from 0 to 39 * 1500 = 58500 bytes, so the size column has short and long texts to
    // fit.
    for (int i = 0; i < 40; ++i)
        MakeFile(temp.filePath(QStringLiteral("Lied %1.mp3").arg(i)), QByteArray(1500 * i, 'x'));
    TViews views;
    views.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&views.window));
    TShellListView* list = views.list;
    list->SetFolder(temp.path());
    QTRY_VERIFY(list->IsLoaded());
    // Forty rows overflow the list, and the scroll bar narrows the viewport. Measuring before it
    // appears would compare the columns with a width that is about to shrink.
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QHeaderView* header = list->header();
    QCOMPARE(header->count(), 4);
    const int right = header->sectionViewportPosition(3) + header->sectionSize(3);
    QVERIFY2(right <= list->viewport()->width(),
             qPrintable(QStringLiteral("the date column ends at %1 of %2").arg(right).arg(list->viewport()->width())));
    // Column 0 is left out: a name may be cut, as long as its column keeps the 120 pixels checked
    // below.
    for (int row = 0; row < list->EntryCount(); ++row) {
        for (int column = 1; column <= 3; ++column) {
            const QModelIndex cell = list->model()->index(row, column, list->rootIndex());
            QVERIFY2(!IsTextCut(list, cell),
                     qPrintable(QStringLiteral("row %1 column %2: '%3' in %4 pixels")
                                    .arg(row)
                                    .arg(column)
                                    .arg(cell.data().toString())
                                    .arg(header->sectionSize(column))));
        }
    }
    QVERIFY(header->sectionSize(0) >= 120);

    // Once the user sizes a column, a resize of the list leaves it.
    const int userWidth = header->sectionSize(0) + 30;
    // Changes the width through the header itself, as dragging a section border does. The list
    // must take this as the user's choice and not fit the column again.
    header->resizeSection(0, userWidth);
    list->resize(list->width() - 20, list->height());
    QCOMPARE(header->sectionSize(0), userWidth);
}

void TestShellViewsLook::propertiesDialogSpeaksOneLanguage_data()
{
    QTest::addColumn<QString>("entry");  // relative to a temporary folder; "/" the root
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("hasSize");
    QTest::addRow("file") << QStringLiteral("lied.mp3") << QStringLiteral("MP3-Datei") << true;
    QTest::addRow("file without suffix") << QStringLiteral("README") << QStringLiteral("Datei") << true;
    QTest::addRow("folder") << QStringLiteral("Eigene Musik") << QStringLiteral("Dateiordner") << false;
    QTest::addRow("root") << QStringLiteral("/") << QStringLiteral("Laufwerk") << false;
}

void TestShellViewsLook::propertiesDialogSpeaksOneLanguage()
{
    QFETCH(QString, entry);
    QFETCH(QString, type);
    QFETCH(bool, hasSize);
    QTemporaryDir temp;
    // The root is used as it stands; the other entries are created in the temporary folder, as a
    // folder or as a file of 1234 bytes.
    QString path = entry == u"/" ? entry : temp.filePath(entry);
    if (entry == u"Eigene Musik")
        QVERIFY(QDir(temp.path()).mkdir(entry));
    else if (entry != u"/")
        MakeFile(path, QByteArray(1234, 'x'));

    QWidget parent;
    parent.show();
    TShellPropertiesDialog* dialog = ShowShellProperties(path, &parent);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("TypeField"))->text(), type);
    // Where there is no size, the label must be absent and not merely blank.
    QCOMPARE(bool(dialog->findChild<QLabel*>(QStringLiteral("SizeField"))), hasSize);
    // No empty field, and every label German.
    const QStringList german = {"Name:", "Ordner:", "Größe:", "Typ:", "Geändert:", "OK"};
    // Labels with an object name hold values and need only some text. Those without one are
    // captions and must be in the list above.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));
        if (label->objectName().isEmpty())
            QVERIFY2(german.contains(label->text()), qPrintable(label->text()));
    }
    // The whole title fits the dialog's width in the desktop's (bold) title font.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // Asks for 100 pixels beyond the bold title, as the title bar holds more than the text.
    QVERIFY2(dialog->width() >= QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + 100,
             qPrintable(QStringLiteral("'%1' in %2 pixels").arg(dialog->windowTitle()).arg(dialog->width())));
    dialog->close();
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestShellViewsLook)
#include "tst_shellviews_look.moc"
