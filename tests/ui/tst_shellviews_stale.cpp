// A folder listing read before an in-place rename and handled after it: the
// tree keeps the renamed folder selected, and the file list with it. Left to
// chance this happens about once in a dozen renames; here the stale listing
// is handed to the model on purpose, right after the rename.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "ComputerModel.h"
#include "ShellFsModel.h"
#include "ShellViews.h"
#include "MainWindowFixture.h"

class TestShellViewsStale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void renamedFolderSurvivesAStaleListing_data();
    void renamedFolderSurvivesAStaleListing();
};

void TestShellViewsStale::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestShellViewsStale::renamedFolderSurvivesAStaleListing_data()
{
    QTest::addColumn<QStringList>("neighbours");
    QTest::newRow("alone") << QStringList{};
    QTest::newRow("between two others") << QStringList{"aaa", "zzz"};
}

void TestShellViewsStale::renamedFolderSurvivesAStaleListing()
{
    QFETCH(QStringList, neighbours);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString folder = QDir::cleanPath(temp.path());
    QVERIFY(QDir(folder).mkpath("old"));
    for (const QString& name : neighbours)
        QVERIFY(QDir(folder).mkdir(name));
    QVERIFY(MakeFile(folder + "/old/song.mp3", 10));

    TShellTreeView tree;
    TShellListView list;
    BindShellViews(&tree, &list);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.SelectPath(folder + "/old");
    QTRY_COMPARE(list.Folder(), folder + "/old");
    QTRY_VERIFY(list.IsLoaded());

    // The file-system model of the place the folder lies in.
    TShellFsModel* source = nullptr;
    for (auto* model : tree.ComputerModel()->findChildren<TShellFsModel*>()) {
        const QString root = QDir::cleanPath(model->rootPath());
        const bool holds = folder == root || folder.startsWith(root == "/" ? root : root + '/');
        if (holds && (!source || root.size() > source->rootPath().size()))
            source = model;
    }
    QVERIFY(source);

    QVERIFY(tree.model()->setData(tree.currentIndex(), QStringLiteral("new")));
    // The listing the model's thread read just before the rename: "old" still
    // there, "new" not yet. The model drops the renamed node for a moment.
    QStringList stale = neighbours;
    stale << QStringLiteral("old");
    QVERIFY(QMetaObject::invokeMethod(source, "_q_directoryChanged", Qt::DirectConnection, Q_ARG(QString, folder),
                                      Q_ARG(QStringList, stale)));

    QTRY_COMPARE(tree.SelectedPath(), folder + "/new");
    QTRY_COMPARE(list.Folder(), folder + "/new");
    QTRY_COMPARE(list.EntryPath(0), folder + "/new/song.mp3");
    // And it stays there once the model has read the folder again (a listing
    // may drop the node once more for a moment: the tree holds it again).
    QTRY_VERIFY(tree.ComputerModel()->IndexOf(folder + "/new").isValid());
    QTRY_COMPARE(tree.SelectedPath(), folder + "/new");
    QCOMPARE(list.Folder(), folder + "/new");
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestShellViewsStale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shellviews_stale.moc"
