// Real media under the real window: an exFAT image mounted after the window
// is up shows under the computer node of both trees within 2 s, can be
// chosen as the destination, and goes within 2 s of its unmounting, while
// the user's selections elsewhere stay; "Neuer Ordner" on exFAT and on a
// read-only medium; a share that stopped answering. Mounting needs root and /dev/fuse; without them the
// tests skip with the reason.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "BoxRecorder.h"
#include "ComputerModel.h"
#include "FaultFs.h"
#include "MainWindowFixture.h"
#include "MountWatcher.h"
#include "ShellDialogs.h"
#include "TestSupport.h"

namespace {

constexpr int kWithinMs = 2000;

QString Q(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QModelIndex PlaceIndex(const TShellTreeView& tree, const QString& path)
{
    const TComputerModel* model = tree.ComputerModel();
    const QModelIndex computer = model->ComputerIndex();
    for (int row = 0; row < model->rowCount(computer); ++row) {
        const QModelIndex place = model->index(row, 0, computer);
        if (model->FilePath(place) == path)
            return place;
    }
    return {};
}

bool ShowsPlace(const TShellTreeView& tree, const QString& path)
{
    return PlaceIndex(tree, path).isValid();
}

void SendContextMenu(QAbstractItemView& view, const QPoint& at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
}

void CloseActivePopup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

QLineEdit* OpenEditor(const QAbstractItemView& view)
{
    for (QLineEdit* editor : view.viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

QStringList FoldersIn(const QString& path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The system's word for renaming a folder on the medium to name, asked
// directly on a folder of its own.
QString ReasonForName(const QString& medium, const QString& name)
{
    const QByteArray probe = QFile::encodeName(medium + "/probe");
    if (::mkdir(probe.constData(), 0755) != 0)
        return QStringLiteral("<no probe folder>");
    const int result = ::rename(probe.constData(), QFile::encodeName(medium + "/" + name).constData());
    const int code = errno;
    ::rmdir(probe.constData());
    return result == 0 ? QStringLiteral("<accepted>") : QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

class TestShellViewsMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void watcherWakesOnAMount();
    void mountedVolumeComesAndGoes();
    void newFolderOnExfat();
    void newFolderOnReadOnlyMedium();
    void aShareThatStoppedAnsweringHoldsNoWindow();

private:
    // The medium, or null with why set to the reason to skip.
    std::unique_ptr<TestMedium> Mount(TestMedium::Kind kind, QString& why);

    // Mounts are made below it: outside the system's own locations (/tmp
    // among them), which the computer node leaves out.
    std::unique_ptr<QTemporaryDir> m_base;
    std::optional<QByteArray> m_oldTmpDir;
};

void TestShellViewsMedia::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // No disk service: the places keep the mount table's names.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantrel-no-system-bus");
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    if (::geteuid() != 0)
        QSKIP("mounting media needs root");
    const QString parent = QFileInfo(QStringLiteral("/mnt")).isDir() ? QStringLiteral("/mnt") : QDir::homePath();
    m_base = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/vantrel-media-XXXXXX"));
    if (!m_base->isValid())
        QSKIP(qPrintable(QStringLiteral("no folder for mount points in %1").arg(parent)));
    // The job suite's media and every temporary folder land below it.
    if (qEnvironmentVariableIsSet("TMPDIR"))
        m_oldTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_base->path()));
}

void TestShellViewsMedia::cleanupTestCase()
{
    if (m_oldTmpDir)
        qputenv("TMPDIR", *m_oldTmpDir);
    else
        qunsetenv("TMPDIR");
    m_base.reset();
}

void TestShellViewsMedia::cleanup()
{
    CloseActivePopup();
}

std::unique_ptr<TestMedium> TestShellViewsMedia::Mount(TestMedium::Kind kind, QString& why)
{
    std::string reason;
    auto medium = TestMedium::Mount(kind, 16, reason);
    why = QString::fromStdString(reason);
    return medium;
}

// The watcher is woken by the kernel through its one notifier on the mount
// table; the news of a mount and of an unmount comes at once.
void TestShellViewsMedia::watcherWakesOnAMount()
{
    TMountWatcher watcher;
    QVERIFY(watcher.IsWatching());
    QVERIFY(watcher.findChildren<QSocketNotifier*>().size() == 1);
    QSignalSpy changed(&watcher, &TMountWatcher::Changed);

    std::string why;
    QElapsedTimer clock;
    auto medium = TestMedium::Mount(TestMedium::Tmpfs, 1, why);
    if (!medium)
        QSKIP(why.c_str());
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, kWithinMs);
    qInfo("mount told after %lld ms", clock.elapsed());

    changed.clear();
    clock.restart();
    medium.reset();
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, kWithinMs);
    qInfo("unmount told after %lld ms", clock.elapsed());
}

void TestShellViewsMedia::mountedVolumeComesAndGoes()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString source = work.filePath("Musik");
    const QString dest = work.filePath("Ziel");
    QVERIFY(QDir().mkpath(source));
    QVERIFY(QDir().mkpath(dest));
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3"})
        QVERIFY(MakeFile(source + "/" + name, 1000));

    auto form = ShowForm();
    QVERIFY(form);
    // The user's choices before the stick comes: files picked, a destination.
    QVERIFY(OpenSourceFolder(*form, source, 3));
    for (int entry : {0, 2}) {
        const QModelIndex index = form->SourceFiles->model()->index(entry, 0, form->SourceFiles->rootIndex());
        form->SourceFiles->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    form->DestDirs->SelectPath(dest);
    QCOMPARE(form->DestDirs->SelectedPath(), dest);
    auto choicesKept = [&]() {
        QCOMPARE(form->SourceDirs->SelectedPath(), source);
        QCOMPARE(form->SourceFiles->Folder(), source);
        QCOMPARE(form->SourceFiles->EntryCount(), 3);
        QVERIFY(form->SourceFiles->IsEntrySelected(0));
        QVERIFY(!form->SourceFiles->IsEntrySelected(1));
        QVERIFY(form->SourceFiles->IsEntrySelected(2));
    };

    QString why;
    auto medium = Mount(TestMedium::Exfat, why);
    if (!medium)
        QSKIP(qPrintable(why));
    QElapsedTimer clock;
    clock.start();
    const QString point = Q(medium->Path());
    QVERIFY(QDir(point).mkdir("Alben"));
    QTRY_VERIFY_WITH_TIMEOUT(ShowsPlace(*form->SourceDirs, point) && ShowsPlace(*form->DestDirs, point), kWithinMs);
    qInfo("the mounted exFAT image showed in both trees after %lld ms", clock.elapsed());
    choicesKept();
    QCOMPARE(form->DestDirs->SelectedPath(), dest);

    // Chosen as the destination with a click; its folders are there.
    QTreeView* tree = form->DestDirs;
    const QModelIndex place = PlaceIndex(*form->DestDirs, point);
    QCOMPARE(place.data().toString(), QFileInfo(point).fileName());
    tree->scrollTo(place);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(place).center());
    QCOMPARE(form->DestDirs->SelectedPath(), point);
    QCOMPARE(form->JobSettings().DestinationPath, medium->Path());
    QTRY_COMPARE(tree->model()->rowCount(PlaceIndex(*form->DestDirs, point)), 1);
    choicesKept();

    // Unmounted: gone from both trees; the destination tree is back at the
    // computer node, and Copy says there is no destination.
    clock.restart();
    medium.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!ShowsPlace(*form->SourceDirs, point) && !ShowsPlace(*form->DestDirs, point), kWithinMs);
    qInfo("the unmounted image left both trees after %lld ms", clock.elapsed());
    QCOMPARE(form->DestDirs->SelectedPath(), ComputerName);
    QCOMPARE(form->JobSettings().DestinationPath, std::string("Computer"));
    choicesKept();

    TBoxRecorder boxes;
    form->Go->click();
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes.first().icon, QMessageBox::Warning);
    QVERIFY2(boxes.Boxes.first().text.contains(ComputerName), qPrintable(boxes.Boxes.first().text));
    QTRY_VERIFY(!form->JobRunning());
}

void TestShellViewsMedia::newFolderOnExfat()
{
    auto form = ShowForm();
    QVERIFY(form);
    QString why;
    auto medium = Mount(TestMedium::Exfat, why);
    if (!medium)
        QSKIP(qPrintable(why));
    const QString point = Q(medium->Path());
    TShellTreeView* tree = form->DestDirs;
    // What the stick holds already; once the tree shows it, the drive has
    // been read.
    QVERIFY(QDir(point).mkdir("Musik"));
    QTRY_VERIFY_WITH_TIMEOUT(ShowsPlace(*tree, point), kWithinMs);
    QTRY_COMPARE(tree->model()->rowCount(PlaceIndex(*tree, point)), 1);
    TBoxRecorder boxes;

    // The place's own menu, as the user opens it with a right click.
    const QModelIndex place = PlaceIndex(*tree, point);
    tree->scrollTo(place);
    SendContextMenu(*tree, tree->visualRect(place).center());
    QCOMPARE(QApplication::activePopupWidget(), tree->ItemMenu());
    tree->ItemMenu()->NewFolderAction()->trigger();
    CloseActivePopup();
    QCOMPARE(FoldersIn(point), (QStringList{"Musik", "Neuer Ordner"}));
    QCOMPARE(tree->SelectedPath(), point + "/Neuer Ordner");
    QLineEdit* editor = OpenEditor(*tree);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Neuer Ordner"));
    editor->setText(QStringLiteral("Alben 2024"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(FoldersIn(point), (QStringList{"Alben 2024", "Musik"}));
    QTRY_COMPARE(tree->SelectedPath(), point + "/Alben 2024");
    QCOMPARE(form->JobSettings().DestinationPath, medium->Path() + "/Alben 2024");

    // exFAT ignores case: a name taken in other letters is passed over.
    QVERIFY(QDir(point).mkdir("NEUER ORDNER (2)"));
    for (const QString& name : {QStringLiteral("Neuer Ordner"), QStringLiteral("Neuer Ordner (3)")}) {
        tree->NewFolderIn(point);
        QCOMPARE(tree->SelectedPath(), point + "/" + name);
        QVERIFY(OpenEditor(*tree));
        QTest::keyClick(OpenEditor(*tree), Qt::Key_Escape);
        QTRY_VERIFY(!OpenEditor(*tree));
    }
    QCOMPARE(FoldersIn(point),
             (QStringList{"Alben 2024", "Musik", "NEUER ORDNER (2)", "Neuer Ordner", "Neuer Ordner (3)"}));

    // A name exFAT refuses (":" is not allowed there): the system's reason,
    // and the folder keeps its name.
    const QString reason = ReasonForName(point, QStringLiteral("CD:1"));
    QVERIFY2(!reason.startsWith(u'<'), qPrintable(reason));
    tree->edit(tree->currentIndex());
    editor = OpenEditor(*tree);
    QVERIFY(editor);
    editor->setText(QStringLiteral("CD:1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes.first().text, QStringLiteral("Umbenennen nach CD:1 ist fehlgeschlagen: %1.").arg(reason));
    QCOMPARE(FoldersIn(point),
             (QStringList{"Alben 2024", "Musik", "NEUER ORDNER (2)", "Neuer Ordner", "Neuer Ordner (3)"}));
    QCOMPARE(tree->SelectedPath(), point + "/Neuer Ordner (3)");
}

void TestShellViewsMedia::newFolderOnReadOnlyMedium()
{
    auto form = ShowForm();
    QVERIFY(form);
    // tmpfs mounted read-only: root may write where permissions say no, but
    // not there.
    QString why;
    auto medium = Mount(TestMedium::ReadOnlyTmpfs, why);
    if (!medium)
        QSKIP(qPrintable(why));
    const QString point = Q(medium->Path());
    const QString expected = QStringLiteral("Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2.")
                                 .arg(point, QString::fromLocal8Bit(std::strerror(EROFS)));
    QVERIFY(OpenSourceFolder(*form, point, 0));
    TBoxRecorder boxes;

    // From the file list's menu (no entry, so FilePopUp with its "Neuer Ordner").
    TShellListView* list = form->SourceFiles;
    SendContextMenu(*list, QPoint(10, 10));
    QCOMPARE(QApplication::activePopupWidget(), form->FilePopUp);
    QVERIFY(list->NewFolderAction()->isEnabled());
    list->NewFolderAction()->trigger();
    CloseActivePopup();
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes.first().text, expected);
    QCOMPARE(boxes.Boxes.first().icon, QMessageBox::Critical);

    // From the tree's menu of the folder.
    TShellTreeView* tree = form->SourceDirs;
    const QModelIndex folder = tree->currentIndex();
    SendContextMenu(*tree, tree->visualRect(folder).center());
    QCOMPARE(QApplication::activePopupWidget(), tree->ItemMenu());
    QCOMPARE(tree->ItemMenu()->NewFolderIn(), point);
    tree->ItemMenu()->NewFolderAction()->trigger();
    CloseActivePopup();
    QTRY_COMPARE(boxes.Boxes.size(), 2);
    QCOMPARE(boxes.Boxes.last().text, expected);

    QCOMPARE(FoldersIn(point), QStringList{});
    QCOMPARE(tree->SelectedPath(), point);
    QCOMPARE(list->Folder(), point);
}

QTEST_MAIN(TestShellViewsMedia)
// A share that stopped answering (every look at it waits, as a network
// share whose server went away) neither keeps the window from starting nor
// holds it when the drives change: it is left out while it does not answer
// and listed again once it does.
void TestShellViewsMedia::aShareThatStoppedAnsweringHoldsNoWindow()
{
    std::string why;
    auto share = FaultFs::Mount(why);
    if (!share)
        QSKIP(why.c_str());
    const QString point = QString::fromStdString(share->Path());
    const auto listed = [] {
        QStringList paths;
        for (const TComputerPlace& place : ComputerPlaces())
            paths << place.Path;
        return paths;
    };
    QVERIFY2(listed().contains(point), qPrintable(point));

    share->Set("hold-all", true);
    // The kernel answers from what it knows of the share for a second.
    QTest::qWait(1500);
    // Should the window wait for the share after all, the share answers
    // again after 20 s: the test fails on the time instead of hanging.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; }))
            share->Set("hold-all", false);
    });
    QElapsedTimer clock;
    clock.start();
    const QStringList withoutShare = listed();
    const qint64 listing = clock.elapsed();
    clock.restart();
    auto form = ShowForm();
    const qint64 starting = clock.elapsed();
    const bool held = share->Holding("all-held");
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    watchdog.join();
    QVERIFY2(listing < 3000, qPrintable(QString::number(listing)));
    QVERIFY2(starting < 5000, qPrintable(QString::number(starting)));
    QVERIFY(held);  // the share was asked, not the kernel's memory of it
    QVERIFY(!withoutShare.contains(point));
    QVERIFY(withoutShare.contains(QStringLiteral("/")));
    QVERIFY(form);
    QVERIFY(form->DestDirs->model()->rowCount(form->DestDirs->model()->index(0, 0)) > 0);

    share->Set("hold-all", false);
    QTRY_VERIFY_WITH_TIMEOUT(!share->Holding("all-held"), 10000);
    QVERIFY(listed().contains(point));
}

#include "tst_shellviews_media.moc"
