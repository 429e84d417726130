// The computer model under the shell trees: which mounts become places, and
// the model itself (checked by QAbstractItemModelTester while folders come,
// go and are renamed on disk).

#include "ComputerModel.h"
#include "ShellViews.h"
#include "UDisks.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An empty list creates nothing, not even base. Otherwise mkpath makes the missing levels too, so
// "Musik/Rock" under a new home creates home, Musik and Rock. A QVERIFY that fails here records
// the failure and leaves this helper, but the calling test runs on.
void MakeFolders(const QString& base, const QStringList& names)
{
    for (const QString& name : names)
        QVERIFY(QDir(base).mkpath(name));
}

// The folder must exist already, as open does not create it. The one byte written reaches the disk
// when file goes out of scope at the end of the function.
void MakeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Both sides of a comparison go through here, because QImage treats images of different formats as
// different even if they look the same.
QImage Pixels(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Through a pixmap like the icon, so both are rounded alike.
QImage ResourcePixels(const char* name)
{
    const QImage pixels = Pixels(QIcon(QStringLiteral(":/vantrel/shell/%1-16.png").arg(QLatin1String(name))));
    // Two null images compare equal, so with a resource that failed to load, a missing icon would
    // pass as a match. In a build with asserts on, the run stops here instead.
    Q_ASSERT(!pixels.isNull());
    return pixels;
}

// An icon theme in folder that has a red square for every name the old
// look-ups asked for, made the current theme.
void InstallRedTheme(const QString& folder)
{
    // The theme needs the layout QIcon looks for: a folder named like the theme, an index.theme in
    // it, and the images in the folder which that index lists under Directories.
    const QString theme = folder + QStringLiteral("/red");
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/places")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=red\nDirectories=16x16/places\n\n"
        "[16x16/places]\nSize=16\nType=Fixed\n");
    // Closing flushes the text to disk; QIcon reads the index by its path further down and would
    // otherwise find it empty.
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (const char* name : {"computer", "user-home", "drive-harddisk", "folder", "text-x-generic", "audio-x-generic",
                             "audio-mpeg", "image-x-generic", "application-pdf"}) {
        QVERIFY(red.save(theme + QStringLiteral("/16x16/places/%1.png").arg(QLatin1String(name))));
    }
    // Search path and theme name are settings of the whole process, so the caller has to save them
    // beforehand and put them back.
    QIcon::setThemeSearchPaths({folder});
    QIcon::setThemeName(QStringLiteral("red"));
    // Shows that the theme is really in force. Without this the icon checks could pass merely
    // because there was no theme to take an icon from.
    QVERIFY(!QIcon::fromTheme(QStringLiteral("folder")).isNull());
}

// Lists the rows the model has at this moment, in their order, so comparing the result checks
// sorting as well as content. Folders still being read are missing from it, which is why callers
// mostly wrap it in QTRY_COMPARE.
QStringList ChildNames(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names.append(model.index(row, 0, parent).data().toString());
    return names;
}

}  // namespace

// QtTest runs the slots in the order declared here and calls a slot ending in _data first to
// supply the rows for its namesake. Models and folders are made afresh inside the tests; what
// outlasts a test is process-wide, such as the default locale and the icon theme.
class TestComputerModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mountTable_data();
    void mountTable();
    void volumeNames_data();
    void volumeNames();
    void placesOfThisMachine();
    void modelFollowsTheDisk();
    void placesComeAndGo();
    void foldersOnlyNoHiddenNaturalOrder();
    void indexOfPath();
    void iconsAreOurOwn();
    void iconsSizeLikeQtsOwn();
    void fileKinds_data();
    void fileKinds();
};

void TestComputerModel::initTestCase()
{
    // Natural order needs a real locale: QCollator has no numeric mode in "C".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The expected lists are in the order of the table's lines, and that order is compared too.
void TestComputerModel::mountTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("expected");

    // In this format a varying number of fields such as "shared:4" can stand before the lone "-",
    // and the file system type comes after it. The type therefore has to be found from the dash,
    // not by counting fields from the start.
    const QByteArray info =
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
        "23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=1k\n"
        "26 23 0:24 / /dev/pts rw,relatime - devpts devpts rw\n"
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw\n"
        "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime shared:4 - cgroup cgroup rw,cpu\n"
        "40 27 0:40 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
        "41 27 8:1 / /boot/efi rw,relatime shared:6 - vfat /dev/sda1 rw\n"
        "42 40 8:17 / /run/media/anna/USB\\040STICK rw,nosuid shared:7 - vfat /dev/sdb1 rw\n"
        "43 27 8:2 / /home rw,relatime shared:8 - ext4 /dev/sda2 rw\n"
        "44 27 7:0 / /snap/core/1 ro,relatime shared:9 - squashfs /dev/loop0 ro\n"
        "45 27 8:33 / /mnt/Daten rw,relatime shared:10 - ntfs3 /dev/sdc1 rw\n"
        "46 27 0:50 / /mnt/nas rw,relatime shared:11 - nfs4 nas:/export rw\n"
        "47 27 0:51 / /tmp rw,relatime shared:12 - tmpfs tmpfs rw\n"
        "48 27 0:52 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n";
    // "\040" is the octal escape for a space and has to be decoded. A real device alone does not
    // make a place: /boot/efi and /snap/core/1 have one and are left out, while the network share
    // /mnt/nas stays.
    QTest::newRow("desktop mountinfo") << info
                                       << QStringList{"/", "/run/media/anna/USB STICK", "/home", "/mnt/Daten",
                                                      "/mnt/nas"};

    // The third line is ext4 on a real device, yet it is mounted on /etc/hosts, a single file from
    // the host, and must not become a place. With the overlay root left out as well, nothing
    // remains.
    QTest::newRow("container: overlay root is left to the caller") << QByteArray(
        "600 500 0:60 / / rw,relatime - overlay overlay rw,lowerdir=/a\n"
        "601 600 0:61 / /proc rw - proc proc rw\n"
        "602 600 254:1 /var/lib/docker/containers/c/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n")
                                                                   << QStringList{};

    // Mount 51 has mount 50 as its parent and covers it at /mnt/x. One path can show one file
    // system at a time, so a second entry would be a duplicate place.
    QTest::newRow("a later mount on the same point counts once") << QByteArray(
        "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "50 27 8:1 / /mnt/x rw - ext4 /dev/sdb1 rw\n"
        "51 50 8:2 / /mnt/x rw - xfs /dev/sdc1 rw\n") << QStringList{"/", "/mnt/x"};

    // Here the device comes first, the mount point second, and there is no dash. "\0402024" also
    // checks that an escape ends after three octal digits: "\040" gives the space and "2024"
    // remains as text.
    QTest::newRow("/proc/mounts format") << QByteArray(
        "proc /proc proc rw 0 0\n/dev/sda1 / ext4 rw 0 0\n"
        "tmpfs /dev/shm tmpfs rw 0 0\n/dev/sdb1 /media/bob/Photos\\0402024 exfat rw 0 0\n")
                                         << QStringList{"/", "/media/bob/Photos 2024"};

    // An empty line, a line of one space and a line with too few fields are passed over without
    // producing an entry.
    QTest::newRow("empty and garbage lines") << QByteArray("\n \nnonsense\n") << QStringList{};
}

void TestComputerModel::mountTable()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, expected);
    // The table is passed in as text, so the result does not depend on what is mounted where the
    // test runs.
    QCOMPARE(RealMountPoints(ParseMountTable(table.toStdString())), expected);
}

// How a removable volume the disk service knows is named under the
// computer node: its label and its size in units of 1024, three digits at
// most.
void TestComputerModel::volumeNames_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("name");
    // 15502147584 / 1073741824 is 14.4375, shown as 14.4. The decimal point is expected even
    // though initTestCase makes German, which writes a comma, the default locale.
    QTest::newRow("a 16 GB stick") << "MUSIK" << qint64(15'502'147'584) << "MUSIK (14.4 GB)";
    // A whole number is shown without ".0".
    QTest::newRow("whole megabytes") << "VANTRELSTK" << qint64(40 * 1048576) << "VANTRELSTK (40 MB)";
    // 128043712512 / 1073741824 is 119.25; three digits are used up before the point, so the
    // fraction is dropped. Without a label the size leads and "Volume" follows.
    QTest::newRow("no label") << "" << qint64(128'043'712'512) << "119 GB Volume";
    // A label of nothing but spaces counts as no label. 1572864 bytes are 1.5 times 1048576.
    QTest::newRow("a blank label") << "  " << qint64(1'048'576 * 3 / 2) << "1.5 MB Volume";
    // Divided by 1024 four times this is about 1.82, and one decimal is kept. Units of 1000 would
    // have given 2.0.
    QTest::newRow("a 2 TB disk") << "Backup" << qint64(2'000'398'934'016) << "Backup (1.8 TB)";
    QTest::newRow("a few bytes") << "X" << qint64(512) << "X (512 bytes)";
}

void TestComputerModel::volumeNames()
{
    QFETCH(QString, label);
    QFETCH(qint64, size);
    QFETCH(QString, name);
    QCOMPARE(VolumeDisplayName(label, size), name);
}

void TestComputerModel::placesOfThisMachine()
{
    const QList<TComputerPlace> places = ComputerPlaces();
    QStringList paths;
    for (const TComputerPlace& place : places)
        paths.append(place.Path);
    QVERIFY2(paths.contains(QStringLiteral("/")), qPrintable(paths.join(u' ')));
    const QString home = QDir::homePath();
    // Where the home folder is "/" itself or does not exist, as can happen in a container, no
    // separate home place can be demanded.
    if (home != QStringLiteral("/") && QFileInfo(home).isDir()) {  // a home to show
        QCOMPARE(places.first().Path, QDir::cleanPath(QDir::homePath()));
        QVERIFY(places.first().IsHome);
    }
    for (const QString& path : paths) {
        QVERIFY2(!path.startsWith(QStringLiteral("/proc")) && !path.startsWith(QStringLiteral("/sys"))
                     && !path.startsWith(QStringLiteral("/dev")),
                 qPrintable(path));
    }
    // A set drops duplicates, so equal sizes mean that no path is listed twice, for instance a
    // home folder that is also a mount point.
    QCOMPARE(paths.size(), QSet<QString>(paths.cbegin(), paths.cend()).size());

    // The model shows them under the one computer node.
    TComputerModel model(places);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex computer = model.index(0, 0);
    QCOMPARE(computer.data().toString(), ComputerName);
    QCOMPARE(model.rowCount(computer), places.size());
    // The position in the list is used as the row, so this also checks that the model keeps the
    // places in the order it was given.
    QCOMPARE(model.FilePath(model.index(paths.indexOf(QStringLiteral("/")), 0, computer)), QStringLiteral("/"));
}

void TestComputerModel::modelFollowsTheDisk()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString home = temp.filePath(QStringLiteral("home"));
    const QString disk = temp.filePath(QStringLiteral("disk"));
    MakeFolders(home, {"Musik/Rock", "Musik/Jazz", "Bilder"});
    MakeFolders(disk, {"b", "a"});

    TComputerModel model({{home, "home", true}, {disk, "disk", false}});
    // Checks the model's signals, parents and row counts after each change and reports a breach as
    // a test failure. Declared after the model, it is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QModelIndex computer = model.ComputerIndex();
    const QModelIndex homePlace = model.index(0, 0, computer);
    const QModelIndex diskPlace = model.index(1, 0, computer);
    QCOMPARE(model.FilePath(homePlace), home);
    QCOMPARE(homePlace.parent(), computer);
    // Folders are read in the background, hence the waiting comparisons. The children of a place
    // arrive without being asked for; for a folder further down the test calls fetchMore.
    QTRY_COMPARE(ChildNames(model, homePlace), (QStringList{"Bilder", "Musik"}));
    QTRY_COMPARE(ChildNames(model, diskPlace), (QStringList{"a", "b"}));

    // Row 1 is "Musik" because the wait above has settled the order as Bilder, Musik. The index is
    // persistent since rows will be inserted before it.
    const QPersistentModelIndex musik = model.index(1, 0, homePlace);
    model.fetchMore(musik);
    QTRY_COMPARE(ChildNames(model, musik), (QStringList{"Jazz", "Rock"}));
    QCOMPARE(model.FilePath(model.index(1, 0, musik)), home + "/Musik/Rock");
    QCOMPARE(model.index(1, 0, musik).parent(), QModelIndex(musik));

    // New folders arrive through the watcher and are sorted in; the
    // persistent index of "Musik" follows its row.
    MakeFolders(home, {"Archiv", "Zeug"});
    QTRY_COMPARE(ChildNames(model, homePlace), (QStringList{"Archiv", "Bilder", "Musik", "Zeug"}));
    // "Archiv" sorts in ahead of it, so the row goes from 1 to 2 while the index still means the
    // same folder.
    QCOMPARE(musik.row(), 2);
    QCOMPARE(musik.data().toString(), QStringLiteral("Musik"));

    // A folder removed on disk leaves the model.
    QVERIFY(QDir(home + "/Bilder").removeRecursively());
    QTRY_COMPARE(ChildNames(model, homePlace), (QStringList{"Archiv", "Musik", "Zeug"}));

    // Rename through the model: on disk, and re-sorted.
    const QModelIndex zeug = model.index(2, 0, homePlace);
    QSignalSpy renamed(&model, &TComputerModel::FolderRenamed);
    // The rename has happened on disk by the time setData returns, so the two checks that follow
    // do not wait. The new sort order may come later and is waited for.
    QVERIFY(model.setData(zeug, QStringLiteral("Alt")));
    QVERIFY(QFileInfo(home + "/Alt").isDir());
    QVERIFY(!QFileInfo(home + "/Zeug").exists());
    // One signal per rename, carrying the full old path and then the full new one.
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(renamed.at(0).at(0).toString(), home + "/Zeug");
    QCOMPARE(renamed.at(0).at(1).toString(), home + "/Alt");
    QTRY_COMPARE(ChildNames(model, homePlace), (QStringList{"Alt", "Archiv", "Musik"}));

    // The computer and the places are fixed: not editable.
    QVERIFY(!(model.flags(computer) & Qt::ItemIsEditable));
    QVERIFY(!(model.flags(homePlace) & Qt::ItemIsEditable));
    // A place refuses the change in setData itself, not just through its flags, so a caller that
    // skips the flags cannot rename a mount point.
    QVERIFY(!model.setData(homePlace, QStringLiteral("x")));
    QVERIFY(model.flags(model.index(0, 0, homePlace)) & Qt::ItemIsEditable);
}

// Mounts come and go while the trees show them: only the places that changed
// move, and what lies below the others (rows read, persistent indexes a view
// holds) stays as it was.
void TestComputerModel::placesComeAndGo()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString home = temp.filePath(QStringLiteral("home"));
    const QString stick = temp.filePath(QStringLiteral("stick"));
    const QString card = temp.filePath(QStringLiteral("card"));
    MakeFolders(home, {"Musik/Rock"});
    MakeFolders(stick, {"Alben"});
    MakeFolders(card, {"DCIM"});
    const TComputerPlace homePlace{home, "home", true};
    const TComputerPlace stickPlace{stick, "STICK", false};
    const TComputerPlace cardPlace{card, "card", false};

    TComputerModel model({homePlace, cardPlace});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex computer = model.ComputerIndex();
    auto places = [&model, computer]() { return ChildNames(model, computer); };
    // Nothing has run the event loop since the model was built, so IndexOf has to find folders
    // whose rows have not been read in the background yet.
    const QPersistentModelIndex musik = model.IndexOf(home + "/Musik");
    const QPersistentModelIndex dcim = model.IndexOf(card + "/DCIM");
    QVERIFY(musik.isValid() && dcim.isValid());
    model.fetchMore(musik);
    QTRY_COMPARE(ChildNames(model, musik), QStringList{"Rock"});

    // A stick arrives between the two.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A reset would invalidate the indexes that views hold and lose their selections, so SetPlaces
    // has to manage with single row changes. The count is checked further down.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Row changes at the computer node, as (first row, last row) pairs;
    // folders read meanwhile below the places are not counted.
    auto atComputer = [computer](const QSignalSpy& spy) {
        // rowsInserted and rowsRemoved both carry the parent, the first row and the last row, in
        // that order.
        QList<QPair<int, int>> rows;
        for (const QList<QVariant>& change : spy) {
            if (change.at(0).toModelIndex() == computer)
                rows.append({change.at(1).toInt(), change.at(2).toInt()});
        }
        return rows;
    };
    model.SetPlaces({homePlace, stickPlace, cardPlace});
    QCOMPARE(places(), (QStringList{"home", "STICK", "card"}));
    QCOMPARE(atComputer(inserted), (QList<QPair<int, int>>{{1, 1}}));
    QCOMPARE(model.FilePath(dcim), card + "/DCIM");
    // "card" went from row 1 to row 2 when the stick came in before it, and the index of the
    // folder below it has to report the new parent.
    QCOMPARE(dcim.parent(), model.index(2, 0, computer));
    QCOMPARE(model.FilePath(musik), home + "/Musik");
    // A plain index is enough, because the stick stays in row 1 until it is taken out again.
    const QModelIndex stickRow = model.index(1, 0, computer);
    QTRY_COMPARE(ChildNames(model, stickRow), QStringList{"Alben"});
    const QPersistentModelIndex alben = model.IndexOf(stick + "/Alben");
    QCOMPARE(alben.parent(), stickRow);

    // The same list again changes nothing; a new name is a data change.
    model.SetPlaces({homePlace, stickPlace, cardPlace});
    // The spies count from their creation, so the 1 is the insertion made above and nothing was
    // added to it.
    QCOMPARE(atComputer(inserted).size(), 1);
    QCOMPARE(atComputer(removed).size(), 0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The path identifies a place. With the same path and another name it is kept and relabelled,
    // so the folders below it stay valid.
    model.SetPlaces({homePlace, {stick, "MUSIK 2024", false}, cardPlace});
    QCOMPARE(places(), (QStringList{"home", "MUSIK 2024", "card"}));
    QList<QModelIndex> changedPlaces;
    // Folders below the places may report data changes of their own, so the changes are narrowed
    // down to those at the computer node.
    for (const QList<QVariant>& change : changed) {
        if (change.at(0).toModelIndex().parent() == computer)
            changedPlaces.append(change.at(0).toModelIndex());
    }
    QCOMPARE(changedPlaces, QList<QModelIndex>{stickRow});
    QVERIFY(alben.isValid());

    // The stick leaves: its folders go with it, the others stay whole; the
    // folders below it still change on disk without reaching the model.
    model.SetPlaces({homePlace, cardPlace});
    QCOMPARE(places(), (QStringList{"home", "card"}));
    QCOMPARE(atComputer(removed), (QList<QPair<int, int>>{{1, 1}}));
    QVERIFY(!alben.isValid());
    QCOMPARE(model.FilePath(dcim), card + "/DCIM");
    QCOMPARE(dcim.parent(), model.index(1, 0, computer));
    // Made before "Bilder". Waiting for that one runs the event loop, which gives a leftover watch
    // on the stick the chance to deliver "Neu" and disturb the model.
    MakeFolders(stick, {"Neu"});
    MakeFolders(home, {"Bilder"});
    QTRY_COMPARE(ChildNames(model, model.index(0, 0, computer)), (QStringList{"Bilder", "Musik"}));
    QCOMPARE(model.FilePath(musik), home + "/Musik");
    QVERIFY(!model.IndexOf(stick + "/Neu").isValid());

    // Back again, as a new place whose folders are read afresh; one that
    // moved in the order (a new name sorts elsewhere) is moved with it.
    model.SetPlaces({homePlace, cardPlace, stickPlace});
    QCOMPARE(places(), (QStringList{"home", "card", "STICK"}));
    // "Neu" was created while the stick was out of the model, so its presence proves that the
    // folders were read from disk again and not remembered.
    QTRY_COMPARE(ChildNames(model, model.index(2, 0, computer)), (QStringList{"Alben", "Neu"}));
    model.SetPlaces({homePlace, stickPlace, cardPlace});
    QCOMPARE(places(), (QStringList{"home", "STICK", "card"}));
    QTRY_COMPARE(ChildNames(model, model.index(1, 0, computer)), (QStringList{"Alben", "Neu"}));
    QCOMPARE(model.FilePath(model.IndexOf(stick + "/Neu")), stick + "/Neu");
    // Checked before the list is emptied, so it covers the arrivals, departures, renaming and
    // moves above, but not the steps below.
    QCOMPARE(reset.size(), 0);

    // Every place gone, then one back.
    model.SetPlaces({});
    QCOMPARE(model.rowCount(computer), 0);
    // A view asks hasChildren to decide whether to draw the expand arrow, so it has to agree with
    // the row count of 0.
    QVERIFY(!model.hasChildren(computer));
    QVERIFY(!musik.isValid() && !dcim.isValid());
    model.SetPlaces({cardPlace});
    QTRY_COMPARE(ChildNames(model, model.index(0, 0, computer)), QStringList{"DCIM"});
}

void TestComputerModel::foldersOnlyNoHiddenNaturalOrder()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString place = temp.path();
    // Compared character by character, "Track10" would come before "track2", and upper case before
    // lower case. The natural order takes numbers by value and ignores case: Track1, track2,
    // Track10.
    MakeFolders(place, {"Track10", "track2", "Track1", ".versteckt", "b"});
    MakeFile(place + "/datei.txt");
    MakeFile(place + "/.hidden.txt");

    TComputerModel model({{place, "p", false}});
    const QModelIndex root = model.index(0, 0, model.ComputerIndex());
    // The whole list is compared, so a file or a hidden folder showing up would fail as surely as
    // a wrong order.
    QTRY_COMPARE(ChildNames(model, root), (QStringList{"b", "Track1", "track2", "Track10"}));
}

void TestComputerModel::indexOfPath()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString outer = temp.filePath("outer");
    const QString inner = temp.filePath("outer/inner");  // a place inside another
    MakeFolders(inner, {"deep/deeper"});

    TComputerModel model({{outer, "outer", false}, {inner, "inner", true}});
    const QModelIndex computer = model.ComputerIndex();
    // An empty path stands for the computer node and is not treated as a path that was not found.
    QCOMPARE(model.IndexOf(QString()), computer);
    QCOMPARE(model.IndexOf(outer), model.index(0, 0, computer));
    // The most specific place wins.
    QCOMPARE(model.IndexOf(inner), model.index(1, 0, computer));
    // The ".." step and the trailing slash have to be cleaned away before the path is matched
    // against the places and folders.
    const QModelIndex deeper = model.IndexOf(inner + "/deep/../deep/deeper/");
    QVERIFY(deeper.isValid());
    QCOMPARE(model.FilePath(deeper), inner + "/deep/deeper");
    QCOMPARE(model.FilePath(deeper.parent()), inner + "/deep");
    // Two levels up from "deeper" is the place "inner", not the folder of that name below "outer",
    // so the whole chain hangs under the more specific place.
    QCOMPARE(deeper.parent().parent(), model.index(1, 0, computer));
    // Not a folder, or outside every place.
    MakeFile(inner + "/file.txt");
    QVERIFY(!model.IndexOf(inner + "/file.txt").isValid());
    QVERIFY(!model.IndexOf(inner + "/missing").isValid());
    // The folder exists but lies above both places, so no place leads to it.
    QVERIFY(!model.IndexOf(temp.path()).isValid());
}

// The icons come from the program's resources, never from the desktop's
// icon theme, even where the theme has every icon asked for.
void TestComputerModel::iconsAreOurOwn()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The theme settings are saved before InstallRedTheme replaces them and are put back at the
    // end, so that later tests do not run with the red theme.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    InstallRedTheme(temp.filePath(QStringLiteral("icons")));
    const QString home = temp.filePath(QStringLiteral("home"));
    const QString disk = temp.filePath(QStringLiteral("disk"));
    MakeFolders(home, {"Musik"});
    // With no names given nothing is created: this place points to a path that is not on disk, and
    // its drive icon is expected all the same.
    MakeFolders(disk, {});
    MakeFile(home + QStringLiteral("/song.mp3"));

    {
        TComputerModel model({{home, "home", true}, {disk, "disk", false}});
        const QModelIndex computer = model.ComputerIndex();
        const QModelIndex homePlace = model.index(0, 0, computer);
        QCOMPARE(Pixels(computer.data(Qt::DecorationRole).value<QIcon>()), ResourcePixels("computer"));
        QCOMPARE(Pixels(homePlace.data(Qt::DecorationRole).value<QIcon>()), ResourcePixels("home"));
        QCOMPARE(Pixels(model.index(1, 0, computer).data(Qt::DecorationRole).value<QIcon>()), ResourcePixels("drive"));
        QTRY_COMPARE(ChildNames(model, homePlace), QStringList{"Musik"});
        QTRY_COMPARE(Pixels(model.index(0, 0, homePlace).data(Qt::DecorationRole).value<QIcon>()),
                     ResourcePixels("folder"));

        // The file list's model asks the same provider.
        TShellIconProvider icons;
        QCOMPARE(Pixels(icons.icon(QFileInfo(home + QStringLiteral("/song.mp3")))), ResourcePixels("audio"));
        // The provider sees just a path and gives the home folder the ordinary folder icon. The
        // home icon above comes from the model, which knows the place's IsHome flag.
        QCOMPARE(Pixels(icons.icon(QFileInfo(home))), ResourcePixels("folder"));
        // The root is a directory too, but it has to be recognised as a drive before the general
        // folder case applies.
        QCOMPARE(Pixels(icons.icon(QFileInfo(QStringLiteral("/")))), ResourcePixels("drive"));
        QCOMPARE(Pixels(icons.icon(QFileIconProvider::File)), ResourcePixels("file"));
        QCOMPARE(Pixels(icons.icon(QFileIconProvider::Folder)), ResourcePixels("folder"));
        QCOMPARE(Pixels(icons.icon(QFileIconProvider::Computer)), ResourcePixels("computer"));
    }
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

// Our icons read their images only when drawn, yet the views, which size
// their rows from them before the window is mapped, get the sizes Qt's own
// icon of the same images gives.
void TestComputerModel::iconsSizeLikeQtsOwn()
{
    const struct {
        const char* name;
        TShellIconKind kind;
    } kIcons[] = {
        {"computer", TShellIconKind::Computer}, {"folder", TShellIconKind::Folder}, {"audio", TShellIconKind::Audio}};
    for (const auto& [name, kind] : kIcons) {
        const QString base = QStringLiteral(":/vantrel/shell/") + QLatin1String(name);
        QIcon qts;
        qts.addFile(base + QStringLiteral("-16.png"));
        qts.addFile(base + QStringLiteral("-32.png"));
        const QIcon ours = VantrelShellIcon(kind);
        QVERIFY(!ours.isNull());
        // The sizes are asked for before this loop has drawn anything, which is the situation of a
        // view laying out its rows.
        QCOMPARE(ours.availableSizes(), qts.availableSizes());
        // Covers requests below, at, between and above the two image sizes, and two that are not
        // square. QIcon does not enlarge images, so 48 by 48 yields no more than 32 by 32.
        for (const QSize size : {QSize(8, 8), QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(32, 32), QSize(48, 48),
                                 QSize(16, 24), QSize(40, 20)}) {
            QCOMPARE(ours.actualSize(size), qts.actualSize(size));
        }
        // Pixels are compared at 16 and 32, where an image of exactly that size exists and no
        // scaling takes part.
        for (const int side : {16, 32}) {
            QCOMPARE(ours.pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32),
                     qts.pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }
}

void TestComputerModel::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    // The kind is stored as an int, a type QtTest can already keep in a column and print when a
    // comparison fails.
    QTest::addColumn<int>("kind");
    // The mixed case in "Take.FLAC" and "Foto.JPG" checks that case is ignored, "src.tar.gz" that
    // a double ending is still an archive, and the last entry that an unknown ending falls back to
    // File.
    const struct {
        const char* name;
        TShellIconKind kind;
    } cases[] = {
        {"01 Intro.mp3", TShellIconKind::Audio},    {"Take.FLAC", TShellIconKind::Audio},
        {"Foto.JPG", TShellIconKind::Image},        {"scan.png", TShellIconKind::Image},
        {"Clip.mkv", TShellIconKind::Video},        {"film.mp4", TShellIconKind::Video},
        {"liesmich.txt", TShellIconKind::Text},     {"main.cpp", TShellIconKind::Text},
        {"Brief.pdf", TShellIconKind::Document},    {"Tabelle.ods", TShellIconKind::Document},
        {"Sicherung.zip", TShellIconKind::Archive}, {"src.tar.gz", TShellIconKind::Archive},
        {"start.sh", TShellIconKind::Program},      {"setup.exe", TShellIconKind::Program},
        {"daten.qqqzz", TShellIconKind::File},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromUtf8(c.name) << int(c.kind);
}

// Kinds come from the name alone; the files need not exist.
void TestComputerModel::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(TShellIconProvider::KindOfFileName(name)), kind);
}

// Pixmaps and icons need a running GUI application object; this main creates it before the first
// test starts.
QTEST_MAIN(TestComputerModel)
#include "tst_shellviews_model.moc"
