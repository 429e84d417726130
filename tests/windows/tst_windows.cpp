// The window program on Windows (run under Wine, offscreen): the executable's
// resources, the drives under the computer node, a Copy through the window
// into a folder on C:, and F1 through the system's HTML Help control.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "AppHelp.h"
#include "ComputerModel.h"
#include "Drives.h"
#include "HelpControl.h"
#include "HelpHook.h"
#include "HelpTestSupport.h"
#include "MainWindowFixture.h"
#include "BoxRecorder.h"

// Last: its HELP_CONTEXT and friends are macros that AppHelp.h declares as constants.
#include <windows.h>

namespace {

HWND HelpWindow()
{
    return FindWindowW(nullptr, L"Vantrel Help");
}

// One string of the executable's version block, from its German (Austria) table.
QString VersionString(const std::vector<char>& block, const char* name)
{
    const QString key = QStringLiteral("\\StringFileInfo\\0C0704E4\\") + QLatin1String(name);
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
    void driveNames_data();
    void driveNames();
    void computerNodeListsTheDrives();
    void copyThroughTheWindowIntoAFolderOnC();
    void f1OpensTheSystemHelpWindowAndTheEndClosesIt();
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

    QVERIFY(FindResourceW(image, L"MAINICON", MAKEINTRESOURCEW(14)));  // RT_GROUP_ICON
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

void TestWindows::driveNames_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("labelled fixed disk") << QChar(u'C') << int(TDriveInfo::Fixed) << "System" << "System (C:)";
    QTest::newRow("fixed disk, no label") << QChar(u'D') << int(TDriveInfo::Fixed) << "" << "Local Disk (D:)";
    QTest::newRow("memory card, no label") << QChar(u'E') << int(TDriveInfo::Removable) << "" << "Removable Disk (E:)";
    QTest::newRow("labelled memory stick") << QChar(u'F') << int(TDriveInfo::Removable) << "MUSIK" << "MUSIK (F:)";
    QTest::newRow("empty CD drive") << QChar(u'G') << int(TDriveInfo::Optical) << "" << "CD Drive (G:)";
    QTest::newRow("network drive") << QChar(u'Z') << int(TDriveInfo::Network) << "" << "Network Drive (Z:)";
    QTest::newRow("label of blanks only") << QChar(u'H') << int(TDriveInfo::Fixed) << "   " << "Local Disk (H:)";
    QTest::newRow("lower-case letter") << QChar(u'c') << int(TDriveInfo::Fixed) << "" << "Local Disk (C:)";
}

void TestWindows::driveNames()
{
    QFETCH(QChar, letter);
    QFETCH(int, kind);
    QFETCH(QString, label);
    QFETCH(QString, name);
    const TDriveInfo drive{letter, TDriveInfo::TKind(kind), label};
    QCOMPARE(DriveDisplayName(drive), name);
    const QList<TComputerPlace> places = DrivePlacesOf({drive});
    QCOMPARE(places.size(), 1);
    QCOMPARE(places[0].Path, letter.toUpper() + QStringLiteral(":/"));
    QCOMPARE(places[0].Name, name);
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
        // A folder on C: is found below the drive, not refused as outside "/".
        QCOMPARE(model->IndexOf(QStringLiteral("C:/windows")).parent(), c);
    }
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
    QCOMPARE(boxes.Boxes[0].text, QStringLiteral("1 File(s) wieder deselektiert."));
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
    const HWND other = CreateWindowExW(0, L"STATIC", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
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
