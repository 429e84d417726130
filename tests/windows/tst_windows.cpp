// The window program on Windows (run under Wine, offscreen): the executable's
// and the installer's resources, the drives under the computer node and
// their labels, a Copy through the window into a folder on C: (and the safe
// removal that C: refuses), F1 through the
// system's HTML Help control (also with the help file beside the executable
// only, and without it), and browsing deeply nested folders in the window's
// font (also run on the windows platform, where that once crashed).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AppHelp.h"
#include "ComputerModel.h"
#include "DriveLabels.h"
#include "Drives.h"
#include "HelpControl.h"
#include "HelpHook.h"
#include "HelpTestSupport.h"
#include "JobRunner.h"
#include "MainWindowFixture.h"
#include "ShellDialogs.h"
#include "ShellFormat.h"
#include "BoxRecorder.h"

// Last: its HELP_CONTEXT and friends are macros that AppHelp.h declares as constants.
#include <windows.h>

namespace {

HWND HelpWindow()
{
    return FindWindowW(nullptr, L"Vantrel Help");
}

// One string of a version block, from its German (Austria) table or the one given.
QString VersionString(const std::vector<char>& block, const char* name, const QString& table = "0C0704E4")
{
    const QString key = QStringLiteral("\\StringFileInfo\\") + table + u'\\' + QLatin1String(name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), reinterpret_cast<LPCWSTR>(key.utf16()), &value, &length) || !value)
        return QStringLiteral("<missing>");
    return QString::fromWCharArray(static_cast<const wchar_t*>(value));
}

}  // namespace

class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { m_recorder->requests.clear(); }

    void executableCarriesIconManifestAndVersion();
    void installerCarriesItsVersionStrings();
    void driveNames_data();
    void driveNames();
    void computerNodeListsTheDrives();
    void driveLabelsComeInWithoutHoldingTheWindow();
    void sizesAndTypesAsExplorerWritesThem();
    void copyThroughTheWindowIntoAFolderOnC();
    void safeRemovalOfAFixedDriveIsRefused();
    void aLogoffThatMayBeCancelledLeavesTheRunAlone();
    void browsingDeeplyNestedFolders();
    void f1OpensTheSystemHelpWindowAndTheEndClosesIt();
    void f1FindsTheHelpFileBesideTheExecutable();
    void f1WithoutTheHelpFileWarns();
    void unloadingTheControlClosesTheHelpWindowItRuns();
    void withoutTheControlF1WarnsEveryTime();

private:
    std::unique_ptr<TControlRequestRecorder> m_recorder;
    QTemporaryDir m_helpFolder;
};

void TestWindows::initTestCase()
{
    QVERIFY2(LoadHtmlHelp(), "hhctrl.ocx could not be loaded");
    InstallHelpKey();
    m_recorder = std::make_unique<TControlRequestRecorder>();
    // The control finds the bare name in the current folder, as the
    // installed program's shortcut starts it in its own folder.
    QVERIFY(m_helpFolder.isValid());
    QVERIFY(QFile::copy(QStringLiteral(VANTREL_TEST_CHM), m_helpFolder.filePath(QStringLiteral("Vantrel.chm"))));
    QVERIFY(QDir::setCurrent(m_helpFolder.path()));
}

void TestWindows::cleanupTestCase()
{
    m_recorder.reset();
    QDir::setCurrent(QDir::tempPath());
    UnloadHtmlHelp();
}

void TestWindows::executableCarriesIconManifestAndVersion()
{
    const std::wstring exe = QDir::toNativeSeparators(QStringLiteral(VANTREL_TEST_EXE)).toStdWString();
    const HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    QVERIFY2(image, qPrintable(QStringLiteral(VANTREL_TEST_EXE)));
    auto release = qScopeGuard([&] { FreeLibrary(image); });

    QVERIFY(FindResourceW(image, L"MAINICON", MAKEINTRESOURCEW(14)));                        // RT_GROUP_ICON
    const HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    QVERIFY(manifest);
    const QByteArray text(static_cast<const char*>(LockResource(LoadResource(image, manifest))),
                          int(SizeofResource(image, manifest)));
    QVERIFY(text.contains("name=\"Microsoft.Windows.Common-Controls\""));
    QVERIFY(text.contains("version=\"6.0.0.0\""));

    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
    QVERIFY(size > 0);
    std::vector<char> block(size);
    QVERIFY(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    QVERIFY(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    QCOMPARE(fixed->dwFileVersionMS, DWORD(0x00000001));
    QCOMPARE(fixed->dwFileVersionLS, DWORD(0x00020003));
    QCOMPARE(fixed->dwFileOS, DWORD(0x4));
    QCOMPARE(fixed->dwFileType, DWORD(1));
    QCOMPARE(VersionString(block, "FileVersion"), QStringLiteral("0.1.2.3"));
    QCOMPARE(VersionString(block, "ProductVersion"), QStringLiteral("1.0.0.0"));
    QCOMPARE(VersionString(block, "OriginalFilename"), QStringLiteral("Vantrel.exe"));
    QCOMPARE(VersionString(block, "FileDescription"),
             QStringLiteral("Kopiert Files randomly mit max size in ein Verzeichnis"));
}

void TestWindows::installerCarriesItsVersionStrings()
{
#ifndef VANTREL_TEST_SETUP
    QSKIP("no installer in this build (makensis missing)");
#else
    const std::wstring setup = QDir::toNativeSeparators(QStringLiteral(VANTREL_TEST_SETUP)).toStdWString();
    const DWORD size = GetFileVersionInfoSizeW(setup.c_str(), nullptr);
    QVERIFY2(size > 0, VANTREL_TEST_SETUP);
    std::vector<char> block(size);
    QVERIFY(GetFileVersionInfoW(setup.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    QVERIFY(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    QCOMPARE(fixed->dwFileVersionMS, DWORD(0x00000001));
    QCOMPARE(fixed->dwFileVersionLS, DWORD(0x00020003));
    // The strings' table is the one the block names, as Explorer reads it.
    WORD* translation = nullptr;
    QVERIFY(
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    QVERIFY(length >= 2 * sizeof(WORD));
    const QString table =
        QStringLiteral("%1%2").arg(translation[0], 4, 16, QChar(u'0')).arg(translation[1], 4, 16, QChar(u'0'));
    QCOMPARE(translation[0], WORD(0x0409));
    QCOMPARE(VersionString(block, "ProductName", table), QStringLiteral("Vantrel"));
    QCOMPARE(VersionString(block, "CompanyName", table), QStringLiteral("Vantrel developers"));
    QCOMPARE(VersionString(block, "FileDescription", table), QStringLiteral("Vantrel Setup"));
    QCOMPARE(VersionString(block, "FileVersion", table), QStringLiteral("0.1.2.3"));
    QCOMPARE(VersionString(block, "ProductVersion", table), QStringLiteral("0.1.2.3"));
    QVERIFY2(VersionString(block, "LegalCopyright", table).contains(QStringLiteral("GPL-3.0-or-later")),
             qPrintable(VersionString(block, "LegalCopyright", table)));
#endif
}

void TestWindows::driveNames_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("icon");
    constexpr int fixed = int(TShellIconKind::Drive);
    constexpr int removable = int(TShellIconKind::RemovableDrive);
    QTest::newRow("labelled fixed disk") << QChar(u'C') << int(TDriveInfo::Fixed) << "System"
                                         << "System (C:)" << fixed;
    QTest::newRow("fixed disk, no label") << QChar(u'D') << int(TDriveInfo::Fixed) << ""
                                          << "Local Disk (D:)" << fixed;
    QTest::newRow("memory card, no label") << QChar(u'E') << int(TDriveInfo::Removable) << ""
                                           << "Removable Disk (E:)" << removable;
    QTest::newRow("labelled memory stick") << QChar(u'F') << int(TDriveInfo::Removable) << "MUSIK"
                                           << "MUSIK (F:)" << removable;
    QTest::newRow("empty CD drive") << QChar(u'G') << int(TDriveInfo::Optical) << ""
                                    << "CD Drive (G:)" << int(TShellIconKind::OpticalDrive);
    QTest::newRow("network drive") << QChar(u'Z') << int(TDriveInfo::Network) << ""
                                   << "Network Drive (Z:)" << int(TShellIconKind::NetworkDrive);
    QTest::newRow("RAM disk") << QChar(u'R') << int(TDriveInfo::RamDisk) << ""
                              << "RAM Disk (R:)" << fixed;
    QTest::newRow("label of blanks only") << QChar(u'H') << int(TDriveInfo::Fixed) << "   "
                                          << "Local Disk (H:)" << fixed;
    QTest::newRow("lower-case letter") << QChar(u'c') << int(TDriveInfo::Fixed) << ""
                                       << "Local Disk (C:)" << fixed;
}

void TestWindows::driveNames()
{
    QFETCH(QChar, letter);
    QFETCH(int, kind);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(int, icon);
    const TDriveInfo drive{letter, TDriveInfo::TKind(kind), label};
    QCOMPARE(DriveDisplayName(drive), name);
    const QList<TComputerPlace> places = DrivePlacesOf({drive});
    QCOMPARE(places.size(), 1);
    QCOMPARE(places[0].Path, letter.toUpper() + QStringLiteral(":/"));
    QCOMPARE(places[0].Name, name);
    QCOMPARE(int(places[0].Icon), icon);
    QCOMPARE(int(DriveIcon(TDriveInfo::TKind(kind))), icon);
}

void TestWindows::computerNodeListsTheDrives()
{
    // What the system reports, against what the tree shows below "Computer".
    QStringList expected;
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        const wchar_t root[] = {wchar_t(L'A' + i), L':', L'\\', L'\0'};
        if ((mask & (DWORD(1) << i)) && GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR)
            expected << QString(QChar(u'A' + i)) + QStringLiteral(":/");
    }
    QVERIFY(expected.contains(QStringLiteral("C:/")));
    QCOMPARE(ComputerPlaces().size(), expected.size());

    auto form = ShowForm();
    QVERIFY(form);
    for (TShellTreeView* tree : {form->SourceDirs, form->DestDirs}) {
        TComputerModel* model = tree->ComputerModel();
        const QModelIndex computer = model->ComputerIndex();
        QCOMPARE(tree->currentIndex(), computer);
        QVERIFY(tree->isExpanded(computer));
        QStringList shown;
        for (int row = 0; row < model->rowCount(computer); ++row)
            shown << model->FilePath(model->index(row, 0, computer));
        QCOMPARE(shown, expected);
        const QModelIndex c = model->index(int(expected.indexOf(QStringLiteral("C:/"))), 0, computer);
        QVERIFY2(c.data().toString().endsWith(QStringLiteral(" (C:)")), qPrintable(c.data().toString()));
        // Every drive is an enabled row with its kind's icon: its name is drawn
        // in the text colour, not greyed out.
        for (int row = 0; row < model->rowCount(computer); ++row) {
            const QModelIndex drive = model->index(row, 0, computer);
            QVERIFY(drive.flags() & Qt::ItemIsEnabled);
            QVERIFY(!drive.data(Qt::ForegroundRole).isValid());
            QVERIFY(!drive.data(Qt::DecorationRole).value<QIcon>().isNull());
        }
        // A folder on C: is found below the drive, not refused as outside "/".
        QCOMPARE(model->IndexOf(QStringLiteral("C:/windows")).parent(), c);
    }
}

void TestWindows::sizesAndTypesAsExplorerWritesThem()
{
    // The file list: whole kilobytes, rounded up, as Explorer's column.
    QCOMPARE(ShellListSize(0), QStringLiteral("0 KB"));
    QCOMPARE(ShellListSize(1003), QStringLiteral("1 KB"));
    QCOMPARE(ShellListSize(1500), QStringLiteral("2 KB"));
    // A file's properties: three figures, in the system's number format.
    const QString size = ShellSize(1500);
    QVERIFY2(QRegularExpression(QStringLiteral("^1[.,]46 KB$")).match(size).hasMatch(), qPrintable(size));
    // The system's type names, whatever its language calls them.
    const QString mp3 = ShellFileType(QStringLiteral("Song.mp3"));
    QVERIFY(!mp3.isEmpty());
    QVERIFY(mp3 != QStringLiteral("MP3 audio"));  // Qt's MIME table's name

    // The window's file list and a file's properties show them.
    QTemporaryDir folder(QStringLiteral("C:/vantrel-test-types-XXXXXX"));
    QVERIFY(folder.isValid());
    QVERIFY(MakeFile(folder.filePath(QStringLiteral("Song.mp3")), 1500));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, QDir::cleanPath(folder.path()), 1));
    const QAbstractItemModel* list = form->SourceFiles->model();
    const QModelIndex row = list->index(0, 0, form->SourceFiles->rootIndex());
    QCOMPARE(row.siblingAtColumn(1).data().toString(), QStringLiteral("2 KB"));
    QTRY_COMPARE(row.siblingAtColumn(2).data().toString(), mp3);
    QCOMPARE(ShellTypeName(QFileInfo(folder.filePath(QStringLiteral("Song.mp3")))), mp3);

    // A drive the shell names by its letter alone keeps the name of its kind.
    const QString c = ReadDriveName(u'C');
    QVERIFY2(c.isEmpty() || (c.endsWith(QStringLiteral("(C:)")) && c.size() > 4), qPrintable(c));
}

void TestWindows::driveLabelsComeInWithoutHoldingTheWindow()
{
    // The list of drives asks no drive for its label.
    for (const TDriveInfo& drive : SystemDrives())
        QVERIFY2(drive.Label.isEmpty(), qPrintable(drive.Label));

    // One drive that does not answer: the others' labels come in, the event
    // loop runs on, and the reader can go while the drive still hangs.
    struct THang {
        std::mutex lock;
        std::condition_variable released;
        bool release = false;
        bool asked = false;
    };
    auto hang = std::make_shared<THang>();
    auto reader = std::make_unique<TDriveLabelReader>([hang](QChar letter) {
        if (letter != u'E')
            return QStringLiteral("Label ") + letter;
        std::unique_lock<std::mutex> hold(hang->lock);
        hang->asked = true;
        hang->released.wait(hold, [&] { return hang->release; });
        return QStringLiteral("too late");
    });
    auto releaseHang = qScopeGuard([hang] {
        const std::lock_guard<std::mutex> hold(hang->lock);
        hang->release = true;
        hang->released.notify_all();
    });
    QStringList labels;
    connect(reader.get(), &TDriveLabelReader::LabelRead, this,
            [&labels](QChar letter, const QString& label) { labels << letter + QStringLiteral("=") + label; });
    reader->Start({u'C', u'E', u'D'});
    QTRY_COMPARE(labels.size(), 2);
    labels.sort();
    QCOMPARE(labels, (QStringList{"C=Label C", "D=Label D"}));
    QTRY_VERIFY([&] {
        const std::lock_guard<std::mutex> hold(hang->lock);
        return hang->asked;
    }());
    reader.reset();
    releaseHang.dismiss();
    {
        const std::lock_guard<std::mutex> hold(hang->lock);
        hang->release = true;
        hang->released.notify_all();
    }
    QTest::qWait(100);  // any late answer would be delivered now, to nobody
    QCOMPARE(labels.size(), 2);

    // A labelled drive is named by its label once it has come in (Wine reads
    // C:'s label from the drive's .windows-label).
    wchar_t label[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(L"C:\\", label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)
        || QString::fromWCharArray(label).trimmed().isEmpty()) {
        QSKIP("C: has no label here");
    }
    QCOMPARE(ReadDriveLabel(u'c'), QString::fromWCharArray(label));
    auto form = ShowForm();
    QVERIFY(form);
    TComputerModel* model = form->SourceDirs->ComputerModel();
    const QModelIndex computer = model->ComputerIndex();
    int row = 0;
    while (row < model->rowCount(computer) && model->FilePath(model->index(row, 0, computer)) != QStringLiteral("C:/"))
        ++row;
    QTRY_COMPARE(model->index(row, 0, computer).data().toString(),
                 QString::fromWCharArray(label).trimmed() + QStringLiteral(" (C:)"));
}

void TestWindows::copyThroughTheWindowIntoAFolderOnC()
{
    QTemporaryDir source(QStringLiteral("C:/vantrel-test-src-XXXXXX"));
    QTemporaryDir destination(QStringLiteral("C:/vantrel-test-dest-XXXXXX"));
    QVERIFY(source.isValid() && destination.isValid());
    // Names a Windows user meets: blanks, umlauts, Greek.
    const QStringList names = {QStringLiteral("Ärger im Büro.mp3"), QStringLiteral("Ελλάδα.ogg"),
                               QStringLiteral("track 3.wav")};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(MakeFile(source.filePath(names[i]), 1000 * (i + 1)));
    // An empty file is never copied: deselected and reported.
    QVERIFY(MakeFile(source.filePath(QStringLiteral("leer.txt")), 0));

    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source.path(), int(names.size()) + 1));
    form->SourceFiles->setFocus();
    QTest::keyClick(form->SourceFiles, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedEntries(*form), int(names.size()) + 1);
    form->DestDirs->SelectPath(destination.path());
    QCOMPARE(form->DestDirs->SelectedPath(), destination.path());
    form->Albums->setChecked(false);

    TBoxRecorder boxes;
    QTest::mouseClick(form->Go, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 30000);
    QTRY_VERIFY(!form->JobRunning());
    QVERIFY(form->Go->isEnabled());
    QCOMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].caption, QStringLiteral("Informationen"));
    QCOMPARE(boxes.Boxes[0].text, QStringLiteral("1 File(s) wieder deselektiert.\nleer.txt: leer"));
    QCOMPARE(SelectedEntries(*form), int(names.size()));

    const QDir disk(destination.filePath(QStringLiteral("Disk001")));
    const QStringList copies = disk.entryList(QDir::Files, QDir::Name);
    QCOMPARE(copies.size(), names.size());
    QStringList numbers;
    QStringList copied;
    for (const QString& copy : copies) {
        numbers << copy.left(4);
        const QString name = copy.mid(4);
        QVERIFY2(names.contains(name), qPrintable(copy));
        QFile a(disk.filePath(copy));
        QFile b(source.filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
        copied << name;
    }
    QCOMPARE(numbers, (QStringList{"001_", "002_", "003_"}));
    copied.sort();
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(copied, sorted);
}

// "Safely remove when done" after a Copy onto C:, a fixed disk: Windows is
// asked on a thread of the request's own, finds no removable device above
// the drive, and the status says so in one line; the copies stay.
void TestWindows::safeRemovalOfAFixedDriveIsRefused()
{
    QTemporaryDir source(QStringLiteral("C:/vantrel-test-src-XXXXXX"));
    QTemporaryDir destination(QStringLiteral("C:/vantrel-test-dest-XXXXXX"));
    QVERIFY(source.isValid() && destination.isValid());
    QVERIFY(MakeFile(source.filePath(QStringLiteral("a.mp3")), 1000));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(form->Eject->isEnabled());
    QVERIFY(form->Eject->toolTip().contains(QStringLiteral("Safely Remove Hardware")));
    QVERIFY(OpenSourceFolder(*form, source.path(), 1));
    form->SelectAll1Click();
    form->DestDirs->SelectPath(destination.path());
    form->Albums->setChecked(false);
    form->Eject->setChecked(true);

    TBoxRecorder boxes;
    QTest::mouseClick(form->Go, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->JobRunning(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(),
                              QStringLiteral("Nicht ausgeworfen: kein Medium, das sich entfernen lässt"), 30000);
    QVERIFY(boxes.Boxes.isEmpty());
    QCOMPARE(QDir(destination.filePath(QStringLiteral("Disk001"))).entryList(QDir::Files).size(), 1);
}

// Windows asks every program whether the session may end
// (WM_QUERYENDSESSION) and may then go on after all (WM_ENDSESSION with
// FALSE, when another program or the user cancels): the question alone
// stops no run. The session's real end does (windows.end_session).
void TestWindows::aLogoffThatMayBeCancelledLeavesTheRunAlone()
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        QSKIP("the session's messages come to real windows only: run on the windows platform");
    QTemporaryDir source(QStringLiteral("C:/vantrel-test-src-XXXXXX"));
    QTemporaryDir destination(QStringLiteral("C:/vantrel-test-dest-XXXXXX"));
    QVERIFY(source.isValid() && destination.isValid());
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        QVERIFY(MakeFile(source.filePath(QLatin1String(name)), 1000));

    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source.path(), 3));
    form->SelectAll1Click();
    form->DestDirs->SelectPath(destination.path());
    QCOMPARE(form->DestDirs->SelectedPath(), destination.path());
    form->Albums->setChecked(false);
    // The run waits at its start until the session has made up its mind.
    std::atomic<bool> started{false};
    std::atomic<bool> goOn{false};
    form->JobRunner()->SetJobBody(
        [&](TCopyJob& job, const TJobSettings& settings, const TJobSources& sources, TJobHost& host) {
            started = true;
            for (int wait = 0; wait < 30000 && !goOn; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            job.Run(settings, sources, host);
        });
    TBoxRecorder boxes;
    form->GoClick();
    QTRY_VERIFY(started);

    const HWND window = reinterpret_cast<HWND>(form->winId());
    SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    QTest::qWait(200);
    goOn = true;
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 30000);
    QTRY_VERIFY(!form->JobRunning());
    QVERIFY(form->isVisible());
    QVERIFY2(boxes.Boxes.isEmpty(), qPrintable(boxes.Boxes.value(0).text));
    QCOMPARE(QDir(destination.filePath(QStringLiteral("Disk001"))).entryList(QDir::Files).size(), 3);
}

void TestWindows::browsingDeeplyNestedFolders()
{
    // Folders as a user's music collection nests them, in several scripts
    // (each needs its own fallback font) and lengths, with a file in each.
    QTemporaryDir root(QStringLiteral("C:/vantrel-nested-XXXXXX"));
    QVERIFY(root.isValid());
    const QStringList names = {QStringLiteral("Musik – Ärger im Büro"), QStringLiteral("Ελληνική μουσική"),
                               QStringLiteral("音楽フォルダ"), QStringLiteral("Русская музыка и песни"),
                               QStringLiteral("A rather long folder name that does not fit the tree's width")};
    QStringList levels;
    QString deepest = root.path();
    for (int i = 0; i < 16; ++i) {
        levels << QStringLiteral("%1 %2").arg(i + 1, 2, 10, QChar(u'0')).arg(names[i % names.size()]);
        deepest += u'/' + levels.last();
        QVERIFY(QDir().mkpath(deepest));
        QVERIFY(MakeFile(deepest + u'/' + names[(i + 1) % names.size()] + QStringLiteral(".mp3"), 100));
    }

    auto form = ShowForm();
    QVERIFY(form);
    // The system's dialog font, drawn as the face is: no width asked for.
    QCOMPARE(form->font().family(), QStringLiteral("MS Shell Dlg 2"));
    QCOMPARE(form->font().pointSize(), 8);
    QCOMPARE(form->font().stretch(), int(QFont::AnyStretch));
    // That name or the platform's default face, not a face Qt picks itself
    // (under Wine that was a serif one).
    const QString face = QFontInfo(form->font()).family();
    QVERIFY2(face == QStringLiteral("MS Shell Dlg 2") || face == QFontInfo(QGuiApplication::font()).family(),
             qPrintable(face));
    QCOMPARE(QFontInfo(form->SourceDirs->font()).family(), face);

    // Down through every level, each opened and drawn at once with its
    // list of files.
    TShellTreeView* tree = form->SourceDirs;
    tree->SelectPath(root.path());
    QTRY_COMPARE(tree->SelectedPath(), root.path());
    tree->setFocus();
    QString path = root.path();
    for (const QString& level : std::as_const(levels)) {
        path += u'/' + level;
        const QModelIndex here = tree->currentIndex();
        tree->expand(here);
        QTRY_VERIFY_WITH_TIMEOUT(tree->isExpanded(here) && tree->model()->rowCount(here) == 1, 20000);
        tree->SelectPath(path);
        QTRY_COMPARE_WITH_TIMEOUT(tree->SelectedPath(), path, 20000);
        // Its file, and the next level's folder where there is one.
        const int entries = path == deepest ? 1 : 2;
        QTRY_COMPARE_WITH_TIMEOUT(form->SourceFiles->model()->rowCount(form->SourceFiles->rootIndex()), entries, 20000);
        tree->viewport()->repaint();
        form->SourceFiles->viewport()->repaint();
        form->repaint();
    }
    QCOMPARE(path, deepest);
    // And back up to the top, drawn on the way.
    for (int i = 0; i < levels.size(); ++i) {
        QTest::keyClick(tree, Qt::Key_Left);  // closes the open folder, or goes to its parent
        QTest::keyClick(tree, Qt::Key_Left);
        tree->viewport()->repaint();
    }
    QVERIFY(!form->grab().isNull());
}

void TestWindows::f1OpensTheSystemHelpWindowAndTheEndClosesIt()
{
    QVERIFY(!HelpWindow());
    auto form = ShowForm();
    QVERIFY(form);
    QTest::keyClick(form->SourceFiles, Qt::Key_F1);
    QCOMPARE(m_recorder->requests, std::vector<TControlRequest>{kContextOne});
    QTRY_VERIFY(HelpWindow());
    QVERIFY(IsWindowVisible(HelpWindow()));
    QTRY_COMPARE(GetForegroundWindow(), HelpWindow());
    // Not owned by our window: the desktop asked for it.
    QCOMPARE(GetWindow(HelpWindow(), GW_OWNER), HWND(nullptr));

    // Again while it is open and behind another window: the same request,
    // the same window, back in front.
    const HWND first = HelpWindow();
    const HWND other = CreateWindowExW(0, L"STATIC", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                       100, nullptr, nullptr, nullptr, nullptr);
    QVERIFY(other);
    auto destroyOther = qScopeGuard([&] { DestroyWindow(other); });
    SetForegroundWindow(other);
    QTRY_COMPARE(GetForegroundWindow(), other);
    QTest::keyClick(form->Go, Qt::Key_F1);
    QCOMPARE(m_recorder->requests, (std::vector<TControlRequest>{kContextOne, kContextOne}));
    QCOMPARE(HelpWindow(), first);
    QTRY_COMPARE(GetForegroundWindow(), first);

    m_recorder->requests.clear();
    form.reset();
    QCOMPARE(m_recorder->requests, (std::vector<TControlRequest>{kCloseAll, kCloseAll}));
    QTRY_VERIFY(!HelpWindow());
}

// A portable copy started from another folder: the help file is neither in
// the current folder nor registered, only beside the executable.
void TestWindows::f1FindsTheHelpFileBesideTheExecutable()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    auto back = qScopeGuard([this] { QDir::setCurrent(m_helpFolder.path()); });
    // Not registered either (a left-over installation would register it).
    QCOMPARE(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\HTML Help", L"Vantrel.chm", RRF_RT_ANY,
                          nullptr, nullptr, nullptr),
             LONG(ERROR_FILE_NOT_FOUND));
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Vantrel.chm");
    QVERIFY2(!QFile::exists(beside), qPrintable(beside));
    QVERIFY(QFile::copy(QStringLiteral(VANTREL_TEST_CHM), beside));
    auto remove = qScopeGuard([&] { QFile::remove(beside); });
    QVERIFY(HelpFileFound("Vantrel.chm"));
    QVERIFY(HelpFileFound("Vantrel.chm>main"));

    QVERIFY(!HelpWindow());
    auto form = ShowForm();
    QVERIFY(form);
    TBoxRecorder boxes;
    QTest::keyClick(form->SourceFiles, Qt::Key_F1);
    // The request as ever: the bare name; the control is then given the full path.
    QCOMPARE(m_recorder->requests, std::vector<TControlRequest>{kContextOne});
    QTRY_VERIFY(HelpWindow());
    QVERIFY(boxes.Boxes.isEmpty());
    form.reset();
    QTRY_VERIFY(!HelpWindow());
}

void TestWindows::f1WithoutTheHelpFileWarns()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    auto back = qScopeGuard([this] { QDir::setCurrent(m_helpFolder.path()); });
    // A name found nowhere: not here, not beside the executable, not registered.
    const char* const kMissing = "VantrelMissingHelp.chm";
    QVERIFY(!HelpFileFound(kMissing));

    auto form = ShowForm();
    QVERIFY(form);
    THookHelpSystem hook(kMissing, "");
    TBoxRecorder boxes;
    QTest::keyClick(form->SourceFiles, Qt::Key_F1);
    QTest::keyClick(form->Go, Qt::Key_F1);
    QCOMPARE(boxes.Boxes.size(), 2);
    for (const TShownBox& box : std::as_const(boxes.Boxes)) {
        QCOMPARE(box.caption, QStringLiteral("Vantrel"));
        QCOMPARE(box.text, QStringLiteral("The help file VantrelMissingHelp.chm was not found."));
        QCOMPARE(box.icon, QMessageBox::Warning);
    }
    QVERIFY(!HelpWindow());

    // With the file there but without the topic, the control has its say, not us.
    THookHelpSystem known("Vantrel.chm", "");
    QVERIFY(QDir::setCurrent(m_helpFolder.path()));
    bool callHelp = true;
    QVERIFY(AppHelp().OnHelp(HELP_CONTEXT, 4711, callHelp));
    QCOMPARE(boxes.Boxes.size(), 2);
}

// The end of the program with a help window still open, as when the
// control's own thread has not finished closing it: the unload closes it, and
// the code that runs it stays until the process ends.
void TestWindows::unloadingTheControlClosesTheHelpWindowItRuns()
{
    auto form = ShowForm();
    QVERIFY(form);
    QTest::keyClick(form->SourceFiles, Qt::Key_F1);
    QTRY_VERIFY(HelpWindow());
    const HWND help = HelpWindow();
    UnloadHtmlHelp();
    auto reload = qScopeGuard([] { LoadHtmlHelp(); });
    QVERIFY(!HtmlHelpInstalled());
    QVERIFY(GetModuleHandleW(L"hhctrl.ocx"));
    // A message to a window whose procedure was unloaded ends the program.
    SendMessageW(help, WM_NULL, 0, 0);
    QTRY_VERIFY(!IsWindow(help));
}

void TestWindows::withoutTheControlF1WarnsEveryTime()
{
    UnloadHtmlHelp();
    auto reload = qScopeGuard([] { LoadHtmlHelp(); });
    QVERIFY(!LoadHtmlHelp("vantrel-no-such-control.ocx"));
    QVERIFY(!HtmlHelpInstalled());
    auto form = ShowForm();
    QVERIFY(form);
    TBoxRecorder boxes;
    QTest::keyClick(form->SourceFiles, Qt::Key_F1);
    QTest::keyClick(form->Go, Qt::Key_F1);
    QCOMPARE(boxes.Boxes.size(), 2);
    for (const TShownBox& box : std::as_const(boxes.Boxes)) {
        QCOMPARE(box.text, QString::fromLatin1(kHtmlHelpNotInstalled));
        QCOMPARE(box.icon, QMessageBox::Warning);
    }
    QVERIFY(!HelpWindow());
    m_recorder->requests.clear();
    form.reset();  // no close-all request without the control, and no error
    QVERIFY(m_recorder->requests.empty());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
