// "Safely remove when done" against the real disk service: UDisks2 (udisksd)
// with udev, on a system bus of the test's own, and exFAT sticks on loop
// devices (exfat-fuse). The service lists a stick with its label, size and
// mount point; the drive tree names it so, with the removable-drive icon; a
// Copy that ends "Fertig" leaves it unmounted and its loop device detached,
// and every other end, or a refusal, leaves it as it was. Needs root,
// /dev/fuse, udisks2 and udev; skipped with the reason without them.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <unistd.h>

#include "BoxRecorder.h"
#include "ComputerModel.h"
#include "FaultFs.h"
#include "MainWindowFixture.h"
#include "PrivateBus.h"
#include "ShellIconProvider.h"
#include "TestSupport.h"
#include "UDisks.h"

namespace {

constexpr int kServiceMs = 10000;  // a new stick reaches the service through udev
const QString kLabel = QStringLiteral("VANTRELSTK");
const QString kStickName = QStringLiteral("VANTRELSTK (40 MB)");

QString Q(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QModelIndex PlaceNamed(const TShellTreeView& tree, const QString& name)
{
    const TComputerModel* model = tree.ComputerModel();
    const QModelIndex computer = model->ComputerIndex();
    for (int row = 0; row < model->rowCount(computer); ++row) {
        const QModelIndex place = model->index(row, 0, computer);
        if (place.data().toString() == name)
            return place;
    }
    return {};
}

QImage Pixels(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

}  // namespace

class TestRemoval : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceListsTheStick();
    void treeNamesTheStick();
    void removalAfterTheRun_data();
    void removalAfterTheRun();

private:
    std::unique_ptr<TestMedium> Stick();

    // Mounts are made below it, outside the system's own locations (/tmp
    // among them), which the computer node leaves out.
    std::unique_ptr<QTemporaryDir> m_base;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TPrivateBus> m_bus;
    std::unique_ptr<TDiskService> m_disks;
};

void TestRemoval::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (::geteuid() != 0)
        QSKIP("mounting media and the disk service need root");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        QSKIP("no usable /dev/fuse for exfat-fuse");
    QString why;
    m_bus = TPrivateBus::Start(why);
    if (!m_bus)
        QSKIP(qPrintable(why));
    m_disks = TDiskService::Start(*m_bus, why);
    if (!m_disks)
        QSKIP(qPrintable(why));
    // Before the program's first look at either bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus->Address().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->Address().toUtf8());
    const QString parent = QFileInfo(QStringLiteral("/mnt")).isDir() ? QStringLiteral("/mnt") : QDir::homePath();
    m_base = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/vantrel-removal-XXXXXX"));
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_base->isValid() && m_home->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_base->path()));
    qputenv("HOME", QFile::encodeName(m_home->path()));
}

void TestRemoval::cleanupTestCase()
{
    m_disks.reset();
    m_bus.reset();
    m_base.reset();
    m_home.reset();
}

std::unique_ptr<TestMedium> TestRemoval::Stick()
{
    std::string why;
    auto stick = TestMedium::Mount(TestMedium::Exfat, 40, why, kLabel.toStdString());
    if (!stick)
        qWarning("%s", why.c_str());
    return stick;
}

void TestRemoval::serviceListsTheStick()
{
    auto stick = Stick();
    QVERIFY(stick);
    const QString point = Q(stick->Path());
    TUDisks* disks = TUDisks::Instance();
    QTRY_VERIFY_WITH_TIMEOUT(disks->VolumeAt(point), kServiceMs);
    QVERIFY(disks->Reachable());
    const TUDisksVolume volume = *disks->VolumeAt(point);
    QCOMPARE(volume.Label, kLabel);
    QCOMPARE(volume.Type, QStringLiteral("exfat"));
    QCOMPARE(volume.Size, 40 * 1048576);
    QCOMPARE(volume.Device, Q(stick->LoopDevice()));
    QCOMPARE(volume.MountPoints, QStringList{point});
    QVERIFY(volume.Loop);
    QVERIFY(volume.Removable);

    // Unmounted behind the program's back: the service tells, and the
    // volume is mounted nowhere any more.
    std::string why;
    QVERIFY2(stick->Unmount(why), why.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(!disks->VolumeAt(point), kServiceMs);
}

void TestRemoval::treeNamesTheStick()
{
    auto form = ShowForm();
    QVERIFY(form);
    QTRY_VERIFY(form->Eject->isEnabled());  // the service answered
    QVERIFY(!form->Eject->isChecked());
    QVERIFY(form->Eject->toolTip().contains(QStringLiteral("unmounts")));

    auto stick = Stick();
    QVERIFY(stick);
    const QString point = Q(stick->Path());
    for (const TShellTreeView* tree : {form->SourceDirs, form->DestDirs}) {
        QTRY_VERIFY_WITH_TIMEOUT(PlaceNamed(*tree, kStickName).isValid(), kServiceMs);
        const QModelIndex place = PlaceNamed(*tree, kStickName);
        QCOMPARE(tree->ComputerModel()->FilePath(place), point);
        QCOMPARE(Pixels(place.data(Qt::DecorationRole).value<QIcon>()),
                 Pixels(TShellIconProvider().Icon(TShellIconKind::RemovableDrive)));
        // Everything else keeps the mount table's names: "/" and the home folder.
        QVERIFY(PlaceNamed(*tree, QStringLiteral("/")).isValid());
        QVERIFY(PlaceNamed(*tree, QDir(m_home->path()).dirName()).isValid());
    }
    stick.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!PlaceNamed(*form->DestDirs, kStickName).isValid(), kServiceMs);
}

void TestRemoval::removalAfterTheRun_data()
{
    QTest::addColumn<bool>("unreadableSource");
    QTest::addColumn<bool>("ontoTmpfs");  // not on the stick: no device of the service's
    QTest::addColumn<bool>("fileOpen");   // a file of the stick is open meanwhile
    QTest::addColumn<bool>("eject");      // "Safely remove when done" checked
    QTest::addColumn<QString>("ended");   // the run's own last status
    QTest::addColumn<QString>("status");  // what the status says in the end
    QTest::addColumn<bool>("removed");

    const QString removed = QStringLiteral("Das Medium kann jetzt entfernt werden");
    QTest::newRow("Fertig") << false << false << false << true << "Fertig" << removed << true;
    QTest::newRow("box not checked") << false << false << false << false << "Fertig"
                                     << "Fertig" << false;
    QTest::newRow("Fertig mit Fehlern") << true << false << false << true << "Fertig mit Fehlern"
                                        << "Fertig mit Fehlern" << false;
    QTest::newRow("a file open on the stick") << false << false << true << true << "Fertig"
                                              << "Nicht ausgeworfen: das Medium wird noch benutzt" << false;
    QTest::newRow("no device of the disk service") << false << true << false << true << "Fertig"
                                                   << "Nicht ausgeworfen: %1 liegt auf keinem Medium, das sich "
                                                      "entfernen lässt"
                                                   << false;
}

void TestRemoval::removalAfterTheRun()
{
    QFETCH(bool, unreadableSource);
    QFETCH(bool, ontoTmpfs);
    QFETCH(bool, fileOpen);
    QFETCH(bool, eject);
    QFETCH(QString, ended);
    QFETCH(QString, status);
    QFETCH(bool, removed);

    auto stick = Stick();
    QVERIFY(stick);
    std::string why;
    std::unique_ptr<TestMedium> tmpfs;
    if (ontoTmpfs) {
        tmpfs = TestMedium::Mount(TestMedium::Tmpfs, 40, why);
        QVERIFY2(tmpfs, why.c_str());
    }
    std::unique_ptr<FaultFs> faulty;
    QTemporaryDir plain;
    QString source = plain.path();
    if (unreadableSource) {
        faulty = FaultFs::Mount(why);
        if (!faulty)
            QSKIP(why.c_str());
        source = Q(faulty->Path());
    }
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3"})
        QVERIFY(MakeFile(source + u'/' + QLatin1String(name), 1000));
    if (faulty)
        faulty->Set("fail-read", true);
    QFile held(Q(*stick / "held.txt"));
    QVERIFY(held.open(QIODevice::WriteOnly) && held.write("held") == 4);
    held.close();
    if (fileOpen)
        QVERIFY(held.open(QIODevice::ReadOnly));

    auto form = ShowForm();
    QVERIFY(form);
    QTRY_VERIFY(form->Eject->isEnabled());
    QVERIFY(OpenSourceFolder(*form, source, 3));
    form->SelectAll1Click();
    const QString destination = ontoTmpfs ? Q(tmpfs->Path()) : Q(stick->Path());
    if (ontoTmpfs) {
        form->DestDirs->SelectPath(destination);
    } else {
        // Chosen by its name in the tree, as a user does.
        QTRY_VERIFY_WITH_TIMEOUT(PlaceNamed(*form->DestDirs, kStickName).isValid(), kServiceMs);
        const QModelIndex place = PlaceNamed(*form->DestDirs, kStickName);
        form->DestDirs->scrollTo(place);
        QTest::mouseClick(form->DestDirs->viewport(), Qt::LeftButton, {}, form->DestDirs->visualRect(place).center());
    }
    QCOMPARE(form->DestDirs->SelectedPath(), destination);
    form->Size->setCurrentIndex(7);  // "Free space at destination"
    form->Eject->setChecked(eject);

    TBoxRecorder boxes;  // the warning of the failed copies
    form->Go->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->JobRunning(), 30000);
    // A removal says so at once when the run ends, so a status that is still
    // the run's own then means none began.
    QCOMPARE(form->Status->text() == ended, status == ended);
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), status.contains(u'%') ? status.arg(destination) : status, 30000);
    QCOMPARE(stick->Mounted(), !removed);
    QCOMPARE(stick->LoopAttached(), !removed);
    if (removed)
        QTRY_VERIFY_WITH_TIMEOUT(!PlaceNamed(*form->DestDirs, kStickName).isValid(), kServiceMs);
    else
        QCOMPARE(QDir(destination + QStringLiteral("/Disk001")).exists(), true);
    QVERIFY(form->Go->isEnabled());
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestRemoval test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_removal.moc"
