// The shell views as the user meets them: the folder trees with the computer
// node, the file list of SourceFiles, their binding, menus, renaming, and the
// entry access the copy job walks.

#include "ComputerModel.h"
#include "ShellDialogs.h"
#include "ShellViews.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileSystemModel>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include "BoxRecorder.h"

namespace {

void MakeFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList EntryNames(const TShellListView& list)
{
    QStringList names;
    for (int i = 0; i < list.EntryCount(); ++i)
        names.append(QFileInfo(list.EntryPath(i)).fileName());
    return names;
}

QStringList ChildNames(const QAbstractItemModel* model, const QModelIndex& parent)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names.append(model->index(row, 0, parent).data().toString());
    return names;
}

// The in-place editor while it is open (a closed one waits for deletion).
QLineEdit* OpenEditor(const QAbstractItemView& view)
{
    for (QLineEdit* editor : view.viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

QModelIndex EntryIndex(const TShellListView& list, int entry)
{
    return list.model()->index(entry, 0, list.rootIndex());
}

QPoint EntryPoint(const TShellListView& list, int entry)
{
    return list.visualRect(EntryIndex(list, entry)).center();
}

void SendContextMenu(QAbstractItemView& view, const QPoint& at,
                     QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
{
    QContextMenuEvent event(reason, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
}

void CloseActivePopup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// Catches what the views hand to the desktop to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    TUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~TUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened.append(url); }
};

TShellPropertiesDialog* OpenPropertiesDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<TShellPropertiesDialog*>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The system's words for an errno value, as the boxes give them.
QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString Field(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no field>");
}

}  // namespace

class TestShellViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void treeStartsAtTheComputer();
    void treeSelectPath();
    void treeShowsFoldersAndWatchesTheSelectedOne();
    void treeRightClickKeepsTheSelection();
    void treeRenameMovesTheList();
    void treeFollowsPlacesThatComeAndGo_data();
    void treeFollowsPlacesThatComeAndGo();
    void newFolderInTheTree();
    void newFolderFromTheList();
    void newFolderRefused();

    void listShowsFoldersThenFiles();
    void folderOpensInTheList();
    void folderChangeClearsTheSelection();
    void backspaceGoesUpAndTheTreeFollows();
    void f5ReloadsWhileTheListDoesNotWatch();
    void contextMenuRule();
    void rename();
    void renameFailure_data();
    void renameFailure();
    void enterOpensAltEnterShowsProperties();
    void entryAccessAfterManyDeselections();
    void deselectPathFindsTheEntryWhereItIsNow();
    void selectAllKeepsCurrentAndScroll();

private:
    // Shows list (bound to nothing) on folder and waits for its files.
    void Load(TShellListView& list, const QString& folder, int expected);
};

void TestShellViews::initTestCase()
{
    // Natural order needs a real locale: QCollator has no numeric mode in "C".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
}

void TestShellViews::cleanup()
{
    CloseActivePopup();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<TShellPropertiesDialog*>(widget))
            widget->close();
    }
}

void TestShellViews::Load(TShellListView& list, const QString& folder, int expected)
{
    list.SetFolder(folder);
    QCOMPARE(list.Folder(), folder);
    QTRY_VERIFY(list.IsLoaded());
    QCOMPARE(list.EntryCount(), expected);
}

// ---------------------------------------------------------------- trees

void TestShellViews::treeStartsAtTheComputer()
{
    TShellTreeView tree;
    auto* model = tree.ComputerModel();
    QCOMPARE(tree.model(), model);
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex computer = model->index(0, 0);
    QCOMPARE(computer.data().toString(), QStringLiteral("Computer"));
    QVERIFY(tree.isExpanded(computer));
    QCOMPARE(tree.currentIndex(), computer);
    QCOMPARE(tree.SelectedPath(), ComputerName);
    QCOMPARE(tree.indentation(), 19);
    QVERIFY(!tree.rootIsDecorated());
    QVERIFY(tree.isHeaderHidden());

    QStringList places;
    for (int row = 0; row < model->rowCount(computer); ++row)
        places.append(model->FilePath(model->index(row, 0, computer)));
    QVERIFY2(places.contains(QStringLiteral("/")), qPrintable(places.join(u' ')));
    const QString home = QDir::homePath();
    if (home != QStringLiteral("/") && QFileInfo(home).isDir())  // a home to show
        QVERIFY(places.contains(QDir::cleanPath(QDir::homePath())));
    for (const QString& place : places) {
        QVERIFY2(!place.startsWith(QStringLiteral("/proc")) && !place.startsWith(QStringLiteral("/sys")),
                 qPrintable(place));
    }

    // Getting the focus does not move the selection to the first row.
    tree.show();
    tree.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tree));
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Shift);
    QCOMPARE(tree.SelectedPath(), ComputerName);
}

void TestShellViews::treeSelectPath()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath("a/b"));
    const QString b = temp.filePath("a/b");

    TShellTreeView tree;
    QSignalSpy selected(&tree, &TShellTreeView::FolderSelected);
    tree.SelectPath(b);
    QCOMPARE(tree.SelectedPath(), b);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), b);
    for (QModelIndex above = tree.currentIndex().parent(); above.isValid(); above = above.parent())
        QVERIFY(tree.isExpanded(above));

    tree.SelectPath(b);  // already there: nothing new to tell
    QCOMPARE(selected.size(), 1);
    tree.SelectPath(temp.filePath("a/missing"));
    QCOMPARE(tree.SelectedPath(), b);
    QCOMPARE(selected.size(), 1);

    tree.SelectPath(QString());
    QCOMPARE(tree.SelectedPath(), ComputerName);
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.at(1).at(0).toString(), QString());

    // The user moving with the keyboard tells as well.
    tree.SelectPath(temp.filePath("a"));
    QTRY_COMPARE(tree.model()->rowCount(tree.currentIndex()), 1);
    tree.expand(tree.currentIndex());
    QTest::keyClick(&tree, Qt::Key_Down);
    QCOMPARE(tree.SelectedPath(), b);
    QCOMPARE(selected.last().at(0).toString(), b);
}

void TestShellViews::treeShowsFoldersAndWatchesTheSelectedOne()
{
    QTemporaryDir temp;
    for (const char* name : {"Disc10", "disc2", "Disc1", ".hidden"})
        QVERIFY(QDir(temp.path()).mkdir(name));
    MakeFile(temp.filePath("file.txt"));

    TShellTreeView tree;
    tree.SelectPath(temp.path());
    const QPersistentModelIndex folder = tree.currentIndex();
    QTRY_COMPARE(ChildNames(tree.model(), folder), (QStringList{"Disc1", "disc2", "Disc10"}));

    // A new folder shows up while the event loop runs; a new file does not.
    QVERIFY(QDir(temp.path()).mkdir("Disc3"));
    MakeFile(temp.filePath("other.txt"));
    QTRY_COMPARE(ChildNames(tree.model(), folder), (QStringList{"Disc1", "disc2", "Disc3", "Disc10"}));
    QCOMPARE(tree.SelectedPath(), temp.path());
}

void TestShellViews::treeRightClickKeepsTheSelection()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkdir("a"));
    QVERIFY(QDir(temp.path()).mkdir("b"));
    TShellTreeView tree;
    tree.resize(300, 400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(temp.path());
    const QPersistentModelIndex folder = tree.currentIndex();
    QTRY_COMPARE(ChildNames(tree.model(), folder), (QStringList{"a", "b"}));
    tree.expand(folder);
    const QModelIndex b = tree.model()->index(1, 0, folder);
    tree.scrollTo(b);
    const QPoint atB = tree.visualRect(b).center();

    QTest::mousePress(tree.viewport(), Qt::RightButton, {}, atB);
    QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, atB);
    QCOMPARE(tree.SelectedPath(), temp.path());

    SendContextMenu(tree, atB);
    QCOMPARE(QApplication::activePopupWidget(), tree.ItemMenu());
    QCOMPARE(tree.ItemMenu()->Path(), temp.filePath("b"));
    QVERIFY(tree.ItemMenu()->RenameAction()->isEnabled());
    QCOMPARE(tree.SelectedPath(), temp.path());
    CloseActivePopup();

    // Off every node: the selected folder's menu. With the computer node
    // folded the view is free below it, however many folders lie beside
    // the test's own.
    tree.collapse(tree.ComputerModel()->ComputerIndex());
    QCOMPARE(tree.SelectedPath(), temp.path());
    const QPoint offNodes(tree.viewport()->width() - 2, tree.viewport()->height() - 2);
    QVERIFY(!tree.indexAt(offNodes).isValid());
    SendContextMenu(tree, offNodes);
    QCOMPARE(QApplication::activePopupWidget(), tree.ItemMenu());
    QCOMPARE(tree.ItemMenu()->Path(), temp.path());
    CloseActivePopup();

    // The computer is no file-system item and has no menu.
    tree.SelectPath(QString());
    SendContextMenu(tree, tree.visualRect(tree.currentIndex()).center());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestShellViews::treeRenameMovesTheList()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath("old"));
    MakeFile(temp.filePath("old/song.mp3"));
    TShellTreeView tree;
    TShellListView list;
    BindShellViews(&tree, &list);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(temp.filePath("old"));
    QTRY_VERIFY(list.IsLoaded());
    QCOMPARE(list.Folder(), temp.filePath("old"));

    QVERIFY(tree.model()->setData(tree.currentIndex(), QStringLiteral("new")));
    QVERIFY(QFileInfo(temp.filePath("new/song.mp3")).isFile());
    QTRY_COMPARE(tree.SelectedPath(), temp.filePath("new"));
    QTRY_COMPARE(list.Folder(), temp.filePath("new"));
    QTRY_COMPARE(list.EntryPath(0), temp.filePath("new/song.mp3"));

    // Onto an existing folder's name: refused with the error box, nothing moves.
    QVERIFY(QDir(temp.path()).mkdir("other"));
    TBoxRecorder boxes;
    QVERIFY(!tree.model()->setData(tree.currentIndex(), QStringLiteral("other")));
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes.first().text,
             QStringLiteral("Umbenennen nach other ist fehlgeschlagen: %1.").arg(SystemReason(EEXIST)));
    QCOMPARE(boxes.Boxes.first().icon, QMessageBox::Critical);
    QVERIFY(QFileInfo(temp.filePath("new/song.mp3")).isFile());
    QCOMPARE(tree.SelectedPath(), temp.filePath("new"));
}

void TestShellViews::treeFollowsPlacesThatComeAndGo_data()
{
    QTest::addColumn<QString>("selected");  // below the stick; empty: the stick itself
    QTest::newRow("a folder on the stick") << QStringLiteral("Alben/CD1");
    QTest::newRow("the stick itself") << QString();
}

// What the mount watcher's news does to a tree (the news itself is tried on
// real mounts in tst_shellviews_media): the user's selection stays while
// other volumes come and go; when its own volume goes, the tree is back at
// the computer node and says so.
void TestShellViews::treeFollowsPlacesThatComeAndGo()
{
    QFETCH(QString, selected);
    QTemporaryDir temp;
    const QString stick = temp.filePath("stick");
    const QString card = temp.filePath("card");
    const QString source = temp.filePath("source");
    QVERIFY(QDir().mkpath(stick + "/Alben/CD1"));
    QVERIFY(QDir().mkpath(card));
    QVERIFY(QDir().mkpath(source));
    MakeFile(source + "/1.mp3");
    MakeFile(source + "/2.mp3");

    TShellTreeView tree;
    TShellListView list;
    BindShellViews(&tree, &list);
    TComputerModel* model = tree.ComputerModel();
    const QList<TComputerPlace> machine = model->Places();
    const TComputerPlace stickPlace{stick, "STICK", false};
    const TComputerPlace cardPlace{card, "CARD", false};
    model->SetPlaces(machine + QList<TComputerPlace>{stickPlace});

    const QString chosen = selected.isEmpty() ? stick : stick + "/" + selected;
    tree.SelectPath(chosen);
    QCOMPARE(tree.SelectedPath(), chosen);
    QSignalSpy told(&tree, &TShellTreeView::FolderSelected);

    // A second tree-and-list pair shows the files with a selection: the
    // volumes' coming and going leaves it alone.
    TShellTreeView otherTree;
    TShellListView otherList;
    BindShellViews(&otherTree, &otherList);
    otherTree.SelectPath(source);
    QTRY_COMPARE(otherList.EntryCount(), 2);
    otherList.selectionModel()->select(EntryIndex(otherList, 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);

    model->SetPlaces(machine + QList<TComputerPlace>{cardPlace, stickPlace});
    QCOMPARE(tree.SelectedPath(), chosen);
    model->SetPlaces(machine + QList<TComputerPlace>{stickPlace});
    QCOMPARE(tree.SelectedPath(), chosen);
    QCOMPARE(tree.currentIndex(), model->IndexOf(chosen));
    QCOMPARE(told.size(), 0);
    QCOMPARE(list.Folder(), chosen);

    // The stick goes: back to the computer node, and the list with it.
    model->SetPlaces(machine);
    QCOMPARE(tree.SelectedPath(), ComputerName);
    QCOMPARE(tree.currentIndex(), model->ComputerIndex());
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toString(), QString());
    QCOMPARE(list.Folder(), QString());

    // The mount point's folder may still be there, empty; it is not chosen
    // again by itself when the tree next takes the news.
    QVERIFY(QFileInfo(stick).isDir());
    QCoreApplication::processEvents();
    QCOMPARE(tree.SelectedPath(), ComputerName);

    // The other pair never moved.
    QCOMPARE(otherTree.SelectedPath(), source);
    QCOMPARE(otherList.Folder(), source);
    QVERIFY(!otherList.IsEntrySelected(0));
    QVERIFY(otherList.IsEntrySelected(1));
}

void TestShellViews::newFolderInTheTree()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath("a"));
    QVERIFY(QDir(temp.path()).mkpath("b"));
    TShellTreeView tree;
    tree.resize(300, 600);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(temp.path());
    const QPersistentModelIndex top = tree.currentIndex();
    QTRY_COMPARE(ChildNames(tree.model(), top), (QStringList{"a", "b"}));
    tree.expand(top);
    TBoxRecorder boxes;

    // Right click on "a", which is not selected: the new folder goes there,
    // is selected, and its name is open for editing.
    const QModelIndex a = tree.model()->index(0, 0, top);
    SendContextMenu(tree, tree.visualRect(a).center());
    QCOMPARE(QApplication::activePopupWidget(), tree.ItemMenu());
    QCOMPARE(tree.ItemMenu()->NewFolderIn(), temp.filePath("a"));
    QAction* newFolder = tree.ItemMenu()->NewFolderAction();
    QCOMPARE(newFolder->text(), QStringLiteral("&Neuer Ordner"));
    QVERIFY(newFolder->isEnabled());
    newFolder->trigger();
    CloseActivePopup();
    QVERIFY(QFileInfo(temp.filePath("a/Neuer Ordner")).isDir());
    QCOMPARE(tree.SelectedPath(), temp.filePath("a/Neuer Ordner"));
    QLineEdit* editor = OpenEditor(tree);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Neuer Ordner"));
    editor->setText(QStringLiteral("Alben"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo(temp.filePath("a/Alben")).isDir());
    QVERIFY(!QFileInfo(temp.filePath("a/Neuer Ordner")).exists());
    QTRY_COMPARE(tree.SelectedPath(), temp.filePath("a/Alben"));

    // The next names: "Neuer Ordner", then "(2)"; anything already there by
    // a name, a file too, is passed over.
    MakeFile(temp.filePath("b/Neuer Ordner (2)"));
    const QStringList expected = {"Neuer Ordner", "Neuer Ordner (3)", "Neuer Ordner (4)"};
    for (const QString& name : expected) {
        tree.NewFolderIn(temp.filePath("b"));
        QCOMPARE(tree.SelectedPath(), temp.filePath("b/" + name));
        editor = OpenEditor(tree);
        QVERIFY(editor);
        QCOMPARE(editor->text(), name);
        QTest::keyClick(editor, Qt::Key_Escape);  // keeps the name
        QTRY_VERIFY(!OpenEditor(tree));
    }
    QCOMPARE(QDir(temp.filePath("b")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"Neuer Ordner", "Neuer Ordner (3)", "Neuer Ordner (4)"}));
    QTRY_COMPARE(ChildNames(tree.model(), tree.currentIndex().parent()),
                 (QStringList{"Neuer Ordner", "Neuer Ordner (3)", "Neuer Ordner (4)"}));
    QCOMPARE(boxes.Boxes.size(), 0);

    // A place offers it too (not tried: it may be "/"); the computer node
    // has no menu at all.
    QModelIndex place = top;
    while (!tree.ComputerModel()->IsPlace(place))
        place = place.parent();
    tree.scrollTo(place);
    SendContextMenu(tree, tree.visualRect(place).center());
    QCOMPARE(QApplication::activePopupWidget(), tree.ItemMenu());
    QCOMPARE(tree.ItemMenu()->NewFolderIn(), tree.ComputerModel()->FilePath(place));
    QVERIFY(tree.ItemMenu()->NewFolderAction()->isEnabled());
    CloseActivePopup();
    tree.SelectPath(QString());
    SendContextMenu(tree, tree.visualRect(tree.currentIndex()).center());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestShellViews::newFolderFromTheList()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath("src"));
    const QString src = temp.filePath("src");
    MakeFile(src + "/1.mp3");
    MakeFile(src + "/2.mp3");
    QMenu emptyMenu;
    QAction* selectAll = emptyMenu.addAction(QStringLiteral("Select All"));
    TShellTreeView tree;
    TShellListView list;
    list.SetEmptyMenu(&emptyMenu);
    BindShellViews(&tree, &list);
    tree.resize(250, 400);
    list.resize(500, 300);
    tree.show();
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    TBoxRecorder boxes;

    // The empty list's menu ends in "Neuer Ordner", offered once a folder is
    // shown.
    const QList<QAction*> actions = emptyMenu.actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.first(), selectAll);
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.last(), list.NewFolderAction());
    QCOMPARE(list.NewFolderAction()->text(), QStringLiteral("&Neuer Ordner"));
    SendContextMenu(list, QPoint(5, 5));
    QCOMPARE(QApplication::activePopupWidget(), &emptyMenu);
    QVERIFY(!list.NewFolderAction()->isEnabled());
    CloseActivePopup();

    tree.SelectPath(src);
    QTRY_VERIFY(list.IsLoaded());
    QCOMPARE(list.EntryCount(), 2);
    SendContextMenu(list, EntryPoint(list, 1));
    QCOMPARE(QApplication::activePopupWidget(), &emptyMenu);
    QVERIFY(list.NewFolderAction()->isEnabled());
    list.NewFolderAction()->trigger();
    CloseActivePopup();

    // The list shows folders too: the new one is selected there and its name
    // opened, and the tree stays where it is.
    QVERIFY(QFileInfo(src + "/Neuer Ordner").isDir());
    QCOMPARE(tree.SelectedPath(), src);
    QLineEdit* editor = OpenEditor(list);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Neuer Ordner"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_COMPARE(list.EntryCount(), 3);

    // With an entry selected, the entry's menu has it, for the folder shown.
    int file = -1;
    for (int i = 0; i < list.EntryCount(); ++i)
        if (EntryIndex(list, i).data().toString() == QStringLiteral("1.mp3"))
            file = i;
    QVERIFY(file >= 0);
    list.selectionModel()->select(EntryIndex(list, file),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SendContextMenu(list, EntryPoint(list, file));
    QCOMPARE(QApplication::activePopupWidget(), list.ItemMenu());
    QCOMPARE(list.ItemMenu()->NewFolderIn(), src);
    QVERIFY(list.ItemMenu()->NewFolderAction()->isEnabled());
    list.ItemMenu()->NewFolderAction()->trigger();
    CloseActivePopup();
    QVERIFY(QFileInfo(src + "/Neuer Ordner (2)").isDir());
    QCOMPARE(tree.SelectedPath(), src);
    QVERIFY(OpenEditor(list));
    QTest::keyClick(OpenEditor(list), Qt::Key_Escape);

    // A name typed into the editor is the folder's name; only the new folder
    // is selected.
    QTRY_COMPARE(list.EntryCount(), 4);
    list.NewFolderIn(src);
    QVERIFY(QFileInfo(src + "/Neuer Ordner (3)").isDir());
    QCOMPARE(tree.SelectedPath(), src);
    editor = OpenEditor(list);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Neuer Ordner (3)"));
    QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("Neuer Ordner (3)"));
    QVERIFY(list.IsEntrySelected(list.currentIndex().row()));
    int selected = 0;
    for (int i = 0; i < list.EntryCount(); ++i)
        selected += list.IsEntrySelected(i) ? 1 : 0;
    QCOMPARE(selected, 1);
    editor->setText(QStringLiteral("CD 1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo(src + "/CD 1").isDir());
    QVERIFY(!QFileInfo(src + "/Neuer Ordner (3)").exists());
    QCOMPARE(boxes.Boxes.size(), 0);
}

// What the file system refuses is told with its reason, and nothing is
// made or lost. (A read-only medium: tst_shellviews_media.)
void TestShellViews::newFolderRefused()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath("gone"));
    QVERIFY(QDir(temp.path()).mkpath("kept/Neuer Ordner"));
    MakeFile(temp.filePath("kept/Neuer Ordner/inside.txt"), "inside");
    TShellTreeView tree;
    TShellListView list;
    BindShellViews(&tree, &list);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    TBoxRecorder boxes;

    // The folder vanished while it was shown.
    tree.SelectPath(temp.filePath("gone"));
    QVERIFY(QDir(temp.filePath("gone")).removeRecursively());
    tree.NewFolderIn(temp.filePath("gone"));
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes.first().text,
             QStringLiteral("Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2.")
                 .arg(temp.filePath("gone"), SystemReason(ENOENT)));
    QCOMPARE(boxes.Boxes.first().icon, QMessageBox::Critical);
    QVERIFY(!QFileInfo(temp.filePath("gone")).exists());

    // The new folder's name refused (another folder, with files, has it):
    // the box has the reason, the new folder keeps its first name, and the
    // other folder keeps what it holds.
    tree.NewFolderIn(temp.filePath("kept"));
    const QString made = temp.filePath("kept/Neuer Ordner (2)");
    QCOMPARE(tree.SelectedPath(), made);
    QLineEdit* editor = OpenEditor(tree);
    QVERIFY(editor);
    editor->setText(QStringLiteral("Neuer Ordner"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(boxes.Boxes.size(), 2);
    QCOMPARE(boxes.Boxes.last().text,
             QStringLiteral("Umbenennen nach Neuer Ordner ist fehlgeschlagen: %1.").arg(SystemReason(EEXIST)));
    QVERIFY(QFileInfo(made).isDir());
    QCOMPARE(ReadFile(temp.filePath("kept/Neuer Ordner/inside.txt")), QByteArray("inside"));
    QCOMPARE(tree.SelectedPath(), made);
}

// ---------------------------------------------------------------- the list

void TestShellViews::listShowsFoldersThenFiles()
{
    QTemporaryDir temp;
    for (const char* name : {"b.txt", "a10.txt", "A2.txt", ".hidden.txt"})
        MakeFile(temp.filePath(name));
    QVERIFY(QDir(temp.path()).mkdir("folder"));
    QVERIFY(QDir(temp.path()).mkdir("Album 10"));
    QVERIFY(QDir(temp.path()).mkdir("album 9"));
    QVERIFY(QDir(temp.path()).mkdir(".hiddenfolder"));

    TShellListView list;
    // The computer node: nothing, in what the list reports and in what it shows.
    QCOMPARE(list.EntryCount(), 0);
    QCOMPARE(list.model()->rowCount(list.rootIndex()), 0);
    Load(list, temp.path(), 6);
    QCOMPARE(list.model()->rowCount(list.rootIndex()), 6);
    // Folders first, each kind in natural order; hidden ones left out.
    QTRY_COMPARE(EntryNames(list), (QStringList{"album 9", "Album 10", "folder", "A2.txt", "a10.txt", "b.txt"}));
    QCOMPARE(list.EntryPath(0), temp.filePath("album 9"));
    QCOMPARE(list.EntryPath(3), temp.filePath("A2.txt"));
    QCOMPARE(list.EntryPath(6), QString());
    QVERIFY(!list.IsEntrySelected(-1));

    QStringList titles;
    for (int column = 0; column < list.model()->columnCount(list.rootIndex()); ++column)
        titles.append(list.model()->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(titles, (QStringList{"Name", "Größe", "Typ", "Geändert"}));
    QCOMPARE(list.header()->sortIndicatorSection(), 0);
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);

    // Back to nothing for the computer node, after the list has been sorted;
    // the columns stay.
    list.SetFolder(QString());
    QCOMPARE(list.EntryCount(), 0);
    QCOMPARE(list.Folder(), QString());
    list.sortByColumn(1, Qt::AscendingOrder);
    QTest::qWait(0);
    QCOMPARE(list.model()->rowCount(list.rootIndex()), 0);
    QStringList emptyTitles;
    for (int column = 0; column < list.model()->columnCount(); ++column)
        emptyTitles.append(list.model()->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(emptyTitles, titles);
}

void TestShellViews::folderOpensInTheList()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath("Artist/Album"));
    MakeFile(temp.filePath("Artist/Album/1.mp3"));
    MakeFile(temp.filePath("Artist/cover.jpg"));
    TShellTreeView tree;
    TShellListView list;
    list.resize(500, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    BindShellViews(&tree, &list);
    QSignalSpy changed(&list, &TShellListView::FolderChanged);
    TUrlCatcher catcher;
    tree.SelectPath(temp.path());
    QTRY_COMPARE(EntryNames(list), QStringList{"Artist"});

    // Enter on a folder shows it in the list, and the tree follows; nothing
    // is handed to another program.
    list.setCurrentIndex(EntryIndex(list, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.Folder(), temp.filePath("Artist"));
    QCOMPARE(tree.SelectedPath(), temp.filePath("Artist"));
    QTRY_COMPARE(EntryNames(list), (QStringList{"Album", "cover.jpg"}));
    // So does a double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, EntryPoint(list, 0));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, EntryPoint(list, 0));
    QCOMPARE(list.Folder(), temp.filePath("Artist/Album"));
    QCOMPARE(tree.SelectedPath(), temp.filePath("Artist/Album"));
    QTRY_COMPARE(EntryNames(list), QStringList{"1.mp3"});
    QCOMPARE(changed.size(), 2);
    QVERIFY(catcher.Opened.isEmpty());
}

void TestShellViews::folderChangeClearsTheSelection()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkdir("one"));
    QVERIFY(QDir(temp.path()).mkdir("two"));
    for (const char* name : {"one/1.txt", "one/2.txt", "two/3.txt"})
        MakeFile(temp.filePath(name));

    TShellTreeView tree;
    TShellListView list;
    BindShellViews(&tree, &list);
    tree.SelectPath(temp.filePath("one"));
    QTRY_VERIFY(list.IsLoaded());
    QCOMPARE(list.EntryCount(), 2);
    list.SelectAllEntries();
    QVERIFY(list.IsEntrySelected(0) && list.IsEntrySelected(1));

    tree.SelectPath(temp.filePath("two"));
    QCOMPARE(list.Folder(), temp.filePath("two"));
    QTRY_COMPARE(list.EntryCount(), 1);
    QVERIFY(!list.IsEntrySelected(0));
    QVERIFY(!list.selectionModel()->hasSelection());

    tree.SelectPath(temp.filePath("one"));
    QTRY_COMPARE(list.EntryCount(), 2);
    QVERIFY(!list.IsEntrySelected(0) && !list.IsEntrySelected(1));

    tree.SelectPath(QString());
    QCOMPARE(list.EntryCount(), 0);
}

void TestShellViews::backspaceGoesUpAndTheTreeFollows()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath("sub"));
    MakeFile(temp.filePath("top.txt"));
    MakeFile(temp.filePath("sub/inner.txt"));

    TShellTreeView tree;
    TShellListView list;
    BindShellViews(&tree, &list);
    QSignalSpy changed(&list, &TShellListView::FolderChanged);
    tree.SelectPath(temp.filePath("sub"));
    QTRY_COMPARE(EntryNames(list), QStringList{"inner.txt"});

    QTest::keyClick(&list, Qt::Key_Backspace);
    QCOMPARE(list.Folder(), temp.path());
    QCOMPARE(tree.SelectedPath(), temp.path());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), temp.path());
    QTRY_COMPARE(EntryNames(list), (QStringList{"sub", "top.txt"}));

    // Up from "/" is the computer node.
    tree.SelectPath(QStringLiteral("/"));
    QCOMPARE(list.Folder(), QStringLiteral("/"));
    QTest::keyClick(&list, Qt::Key_Backspace);
    QCOMPARE(list.Folder(), QString());
    QCOMPARE(tree.SelectedPath(), ComputerName);
    QCOMPARE(list.EntryCount(), 0);
}

void TestShellViews::f5ReloadsWhileTheListDoesNotWatch()
{
    QTemporaryDir temp;
    for (const char* name : {"a.txt", "c.txt"})
        MakeFile(temp.filePath(name));
    TShellTreeView tree;
    TShellListView list;
    BindShellViews(&tree, &list);
    tree.SelectPath(temp.path());
    QTRY_VERIFY(list.IsLoaded());
    QCOMPARE(list.EntryCount(), 2);
    list.selectionModel()->select(EntryIndex(list, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.selectionModel()->setCurrentIndex(EntryIndex(list, 1), QItemSelectionModel::NoUpdate);

    // A new file and a new folder at once: once the watching tree shows the
    // folder, the change has been delivered, and the list still has 2 entries.
    MakeFile(temp.filePath("b.txt"));
    QVERIFY(QDir(temp.path()).mkdir("newfolder"));
    QTRY_COMPARE(ChildNames(tree.model(), tree.currentIndex()), QStringList{"newfolder"});
    QCoreApplication::processEvents();
    QCOMPARE(list.EntryCount(), 2);

    QSignalSpy loaded(&list, &TShellListView::FolderLoaded);
    QTest::keyClick(&list, Qt::Key_F5);
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(EntryNames(list), (QStringList{"newfolder", "a.txt", "b.txt", "c.txt"}));
    // The selection and the current entry come back by name.
    QVERIFY(!list.IsEntrySelected(0) && !list.IsEntrySelected(1) && !list.IsEntrySelected(2)
            && list.IsEntrySelected(3));
    QCOMPARE(list.currentIndex().row(), 3);
    QCOMPARE(list.Folder(), temp.path());
}

void TestShellViews::contextMenuRule()
{
    QTemporaryDir temp;
    for (const char* name : {"1.txt", "2.txt", "3.txt"})
        MakeFile(temp.filePath(name));
    QMenu emptyMenu;
    emptyMenu.addAction(QStringLiteral("Select All"));
    TShellListView list;
    list.SetEmptyMenu(&emptyMenu);
    list.resize(500, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    Load(list, temp.path(), 3);

    // Nothing selected: the given menu, by mouse and by keyboard.
    SendContextMenu(list, EntryPoint(list, 1));
    QCOMPARE(QApplication::activePopupWidget(), &emptyMenu);
    CloseActivePopup();
    SendContextMenu(list, QPoint(), QContextMenuEvent::Keyboard);
    QCOMPARE(QApplication::activePopupWidget(), &emptyMenu);
    CloseActivePopup();

    // Entries 1 and 2 selected: the menu of the first selected one, wherever
    // the request comes from.
    list.selectionModel()->select(QItemSelection(EntryIndex(list, 1), EntryIndex(list, 2)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        SendContextMenu(list, EntryPoint(list, 2), reason);
        QCOMPARE(QApplication::activePopupWidget(), list.ItemMenu());
        QCOMPARE(list.ItemMenu()->Path(), list.EntryPath(1));
        CloseActivePopup();
    }

    // A real right click on an unselected entry selects it, as in any file
    // list, and opens its menu; a right click on empty space clears the
    // selection and opens the given menu.
    // (QTest sends the click; the request that follows it is ours to send.)
    list.clearSelection();
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, EntryPoint(list, 0));
    SendContextMenu(list, EntryPoint(list, 0));
    QCOMPARE(QApplication::activePopupWidget(), list.ItemMenu());
    QCOMPARE(list.ItemMenu()->Path(), list.EntryPath(0));
    CloseActivePopup();
    const QPoint empty(10, list.viewport()->height() - 5);
    QVERIFY(!list.indexAt(empty).isValid());
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, empty);
    SendContextMenu(list, empty);
    QCOMPARE(QApplication::activePopupWidget(), &emptyMenu);
    QVERIFY(!list.IsEntrySelected(0));
}

void TestShellViews::rename()
{
    QTemporaryDir temp;
    MakeFile(temp.filePath("a.txt"), "alpha");
    MakeFile(temp.filePath("m.txt"), "mu");
    TShellListView list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    Load(list, temp.path(), 2);
    TBoxRecorder boxes;

    // F2 on the current entry opens the editor; Enter renames on disk.
    list.setCurrentIndex(EntryIndex(list, 0));
    QTest::keyClick(&list, Qt::Key_F2);
    auto* editor = OpenEditor(list);
    QVERIFY(editor);
    editor->setText(QStringLiteral("z.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(ReadFile(temp.filePath("z.txt")), QByteArray("alpha"));
    QVERIFY(!QFile::exists(temp.filePath("a.txt")));
    QTRY_COMPARE(EntryNames(list), (QStringList{"m.txt", "z.txt"}));

    // Through the menu's Rename, and a cleared name changes nothing.
    list.selectionModel()->select(EntryIndex(list, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SendContextMenu(list, EntryPoint(list, 0));
    list.ItemMenu()->RenameAction()->trigger();
    editor = OpenEditor(list);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("m.txt"));
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!OpenEditor(list));
    QCOMPARE(EntryNames(list), (QStringList{"m.txt", "z.txt"}));
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files), (QStringList{"m.txt", "z.txt"}));
    QCOMPARE(boxes.Boxes.size(), 0);
}

void TestShellViews::renameFailure_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("removeFirst");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the name of another file") << QStringLiteral("b.txt") << false << SystemReason(EEXIST);
    QTest::newRow("a slash") << QStringLiteral("x/y.txt") << false << QStringLiteral("Ein Name darf kein / enthalten");
    QTest::newRow("longer than the file system takes") << QString(300, u'n') << false << SystemReason(ENAMETOOLONG);
    QTest::newRow("the file vanished meanwhile") << QStringLiteral("c.txt") << true << SystemReason(ENOENT);
}

void TestShellViews::renameFailure()
{
    QFETCH(QString, newName);
    QFETCH(bool, removeFirst);
    QFETCH(QString, reason);
    QTemporaryDir temp;
    MakeFile(temp.filePath("a.txt"), "alpha");
    MakeFile(temp.filePath("b.txt"), "beta");
    TShellListView list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    Load(list, temp.path(), 2);
    TBoxRecorder boxes;

    list.edit(EntryIndex(list, 0));
    auto* editor = OpenEditor(list);
    QVERIFY(editor);
    if (removeFirst)
        QVERIFY(QFile::remove(temp.filePath("a.txt")));
    editor->setText(newName);
    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_COMPARE(boxes.Boxes.size(), 1);
    const TShownBox& box = boxes.Boxes.first();
    QCOMPARE(box.text, QStringLiteral("Umbenennen nach %1 ist fehlgeschlagen: %2.").arg(newName, reason));
    QCOMPARE(box.caption, QStringLiteral("Vantrel"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(box.closedByKey);
    // Nothing was overwritten or moved.
    QCOMPARE(ReadFile(temp.filePath("b.txt")), QByteArray("beta"));
    if (!removeFirst)
        QCOMPARE(ReadFile(temp.filePath("a.txt")), QByteArray("alpha"));
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files).size(), removeFirst ? 1 : 2);
}

void TestShellViews::enterOpensAltEnterShowsProperties()
{
    QTemporaryDir temp;
    MakeFile(temp.filePath("lied.mp3"), QByteArray(1234, 'x'));
    MakeFile(temp.filePath("text.txt"));
    TShellListView list;
    list.resize(500, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    Load(list, temp.path(), 2);
    TUrlCatcher catcher;

    list.setCurrentIndex(EntryIndex(list, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(catcher.Opened, QList<QUrl>{QUrl::fromLocalFile(temp.filePath("lied.mp3"))});
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, EntryPoint(list, 1));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, EntryPoint(list, 1));
    QCOMPARE(catcher.Opened.size(), 2);
    QCOMPARE(catcher.Opened.last(), QUrl::fromLocalFile(temp.filePath("text.txt")));

    list.setCurrentIndex(EntryIndex(list, 0));
    QTest::keyClick(&list, Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(catcher.Opened.size(), 2);  // Alt+Enter does not open
    TShellPropertiesDialog* dialog = OpenPropertiesDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->Path(), temp.filePath("lied.mp3"));
    QCOMPARE(Field(dialog, "NameField"), QStringLiteral("lied.mp3"));
    QCOMPARE(Field(dialog, "FolderField"), temp.path());
    QVERIFY2(Field(dialog, "SizeField").contains(QStringLiteral("1.234 Bytes")),
             qPrintable(Field(dialog, "SizeField")));
    QVERIFY(!Field(dialog, "TypeField").isEmpty());
    QVERIFY(!Field(dialog, "ModifiedField").isEmpty());
    dialog->close();

    // The menu's Open and Properties act on the entry of the menu.
    list.selectionModel()->select(EntryIndex(list, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SendContextMenu(list, EntryPoint(list, 1));
    list.ItemMenu()->OpenAction()->trigger();
    QCOMPARE(catcher.Opened.last(), QUrl::fromLocalFile(temp.filePath("text.txt")));
    list.ItemMenu()->PropertiesAction()->trigger();
    dialog = OpenPropertiesDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->Path(), temp.filePath("text.txt"));
}

void TestShellViews::entryAccessAfterManyDeselections()
{
    QTemporaryDir temp;
    const int count = 2000;
    for (int i = 0; i < count; ++i)
        MakeFile(temp.filePath(QStringLiteral("f%1.dat").arg(i, 4, 10, QLatin1Char('0'))));
    TShellListView list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    Load(list, temp.path(), count);

    list.SelectAllEntries();
    // The job's walk: deselect one by one, no event loop in between.
    std::vector<bool> expected(count, true);
    for (int i = 0; i < count; ++i) {
        QVERIFY(list.IsEntrySelected(i));
        if (i % 3 == 0 || i % 7 == 0) {
            list.DeselectEntry(i);
            list.DeselectEntry(i);  // twice changes nothing more
            expected[i] = false;
        }
    }
    // Someone else selects one of them again meanwhile.
    list.selectionModel()->select(EntryIndex(list, 21), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    expected[21] = true;
    for (int i = 0; i < count; ++i)
        QVERIFY2(list.IsEntrySelected(i) == expected[i], qPrintable(QString::number(i)));

    // Once the view has caught up, its selection model says the same.
    QCoreApplication::processEvents();
    int selectedRows = 0;
    for (int i = 0; i < count; ++i) {
        QVERIFY2(list.selectionModel()->isRowSelected(i, list.rootIndex()) == expected[i],
                 qPrintable(QString::number(i)));
        selectedRows += expected[i];
    }
    QCOMPARE(list.selectionModel()->selectedRows().size(), selectedRows);

    // A re-sort right after deselections (no event loop) keeps every entry's
    // state with the entry.
    list.DeselectEntry(1);
    QStringList before;
    for (int i = 0; i < count; ++i)
        before << list.EntryPath(i);
    list.sortByColumn(0, Qt::DescendingOrder);
    for (int i = 0; i < count; ++i) {
        const int original = count - 1 - i;
        QCOMPARE(list.EntryPath(i), before[original]);
        const bool want = original == 1 ? false : expected[original];
        QVERIFY2(list.IsEntrySelected(i) == want, qPrintable(list.EntryPath(i)));
        QVERIFY2(list.selectionModel()->isRowSelected(i, list.rootIndex()) == want, qPrintable(list.EntryPath(i)));
    }

    // A plain click-like selection on the fragmented list leaves just that entry.
    list.DeselectEntry(4);
    list.setCurrentIndex(EntryIndex(list, 5));
    for (int i = 0; i < count; ++i)
        QVERIFY2(list.IsEntrySelected(i) == (i == 5), qPrintable(QString::number(i)));
    QCOMPARE(list.selectionModel()->selectedRows().size(), 1);
}

// The job names an entry by the path it had when the run started; the list
// may have been read again since, with entries before it come or gone.
void TestShellViews::deselectPathFindsTheEntryWhereItIsNow()
{
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkdir("sub"));
    for (const char* name : {"b.txt", "c.txt", "d.txt", "e.txt", "sub/b.txt"})
        MakeFile(temp.filePath(name));
    TShellListView list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    Load(list, temp.path(), 5);
    list.SelectAllEntries();
    const auto selected = [&list] {
        QStringList names;
        for (int i = 0; i < list.EntryCount(); ++i) {
            if (list.IsEntrySelected(i))
                names << QFileInfo(list.EntryPath(i)).fileName();
        }
        return names;
    };

    // Read again with a.txt new before them: d.txt moved one row down.
    MakeFile(temp.filePath("a.txt"));
    list.Reload();
    // Deselected while the list is still being read: it stays deselected.
    list.DeselectPath(temp.filePath("c.txt"));
    QTRY_VERIFY(list.IsLoaded());
    QCOMPARE(EntryNames(list), (QStringList{"sub", "a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    QCOMPARE(selected(), (QStringList{"sub", "b.txt", "d.txt", "e.txt"}));
    list.DeselectPath(temp.filePath("d.txt"));
    QCOMPARE(selected(), (QStringList{"sub", "b.txt", "e.txt"}));

    // Paths the list does not show change nothing: a file that went, one in
    // a subfolder, one in another folder whose name begins like this one's,
    // the folder itself.
    QVERIFY(QFile::remove(temp.filePath("e.txt")));
    list.DeselectPath(temp.filePath("gone.txt"));
    list.DeselectPath(temp.filePath("sub/b.txt"));
    list.DeselectPath(temp.path() + QStringLiteral("x/b.txt"));
    list.DeselectPath(temp.path());
    list.DeselectPath(temp.path() + u'/');
    QCOMPARE(selected(), (QStringList{"sub", "b.txt", "e.txt"}));
    list.DeselectPath(temp.filePath("sub"));
    QCOMPARE(selected(), (QStringList{"b.txt", "e.txt"}));
    QCoreApplication::processEvents();
    QCOMPARE(list.selectionModel()->selectedRows().size(), 2);
}

void TestShellViews::selectAllKeepsCurrentAndScroll()
{
    QTemporaryDir temp;
    for (int i = 0; i < 200; ++i)
        MakeFile(temp.filePath(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0'))));
    TShellListView list;
    list.resize(400, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    list.SelectAllEntries();  // an empty list: nothing happens
    QVERIFY(!list.selectionModel()->hasSelection());

    Load(list, temp.path(), 200);
    list.selectionModel()->setCurrentIndex(EntryIndex(list, 120), QItemSelectionModel::NoUpdate);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    const int scroll = list.verticalScrollBar()->value();
    QVERIFY(scroll > 0);
    const QStringList order = EntryNames(list);

    for (int round = 0; round < 2; ++round) {
        list.SelectAllEntries();
        for (int i = 0; i < 200; ++i)
            QVERIFY(list.IsEntrySelected(i));
        QCOMPARE(list.selectionModel()->selectedRows().size(), 200);
        QCOMPARE(list.currentIndex().row(), 120);
        QCOMPARE(list.verticalScrollBar()->value(), scroll);
        QCOMPARE(EntryNames(list), order);
    }
}

QTEST_MAIN(TestShellViews)
#include "tst_shellviews.moc"
