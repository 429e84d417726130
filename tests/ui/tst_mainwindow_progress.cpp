// A whole run as the user follows it: from Copy to "Fertig" without a box
// to answer when the medium is filled, the bar, the title and the launcher
// entry rising once to 100 %, Escape holding the run while the question is
// open, and no time left standing after a stop. Offscreen, on a session bus
// of the test's own (dbus-run-session) for the launcher entry.
#include <QComboBox>
#include <QDBusConnection>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

#include "BoxRecorder.h"
#include "JobRunner.h"
#include "MainWindowFixture.h"
#include "ShellViews.h"
#include "TestSupport.h"

namespace {

class TLauncherEntrySpy : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> Updates;

public slots:
    void Update(const QString&, const QVariantMap& properties) { Updates << properties; }
};

// The copies below folder, by their path below it, with their bytes.

int PercentOf(const QString& title)
{
    static const QRegularExpression percent(QStringLiteral("^(\\d+) % \u2013 Vantrel$"));
    const QRegularExpressionMatch match = percent.match(title);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Copies slowed down as on a stick of a few megabytes a second: each chunk
// of a copy waits a little before it goes on.
void RunSlowly(TForm1& form, int chunkMs)
{
    form.JobRunner()->SetSeed(7);
    form.JobRunner()->SetJobBody(
        [chunkMs](TCopyJob& job, const TJobSettings& settings, const TJobSources& sources, TJobHost& host) {
            job.SetCopyWorkers(2);
            job.SetChunkObserver([chunkMs](const std::string&, std::int64_t) {
                std::this_thread::sleep_for(std::chrono::milliseconds(chunkMs));
            });
            job.Run(settings, sources, host);
        });
}

}  // namespace

class TestFormProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void freeSpaceRunNeedsNoClick_data();
    void freeSpaceRunNeedsNoClick();
    void escapeHoldsTheRunAndNeinGoesOn();
    void noTimeLeftAfterAStop();
};

void TestFormProgress::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestFormProgress::freeSpaceRunNeedsNoClick_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("tmpfs") << int(TestMedium::Tmpfs) << 2;
    QTest::newRow("exFAT") << int(TestMedium::Exfat) << 4;
}

// More selected than the medium holds: the run fills it and ends without a
// box, the result saying what did not fit; the bar, the title and the
// launcher entry go from 0 to 100 % once.
void TestFormProgress::freeSpaceRunNeedsNoClick()
{
    QFETCH(int, kind);
    QFETCH(int, megabytes);
    std::string why;
    const auto medium = TestMedium::Mount(TestMedium::Kind(kind), megabytes, why);
    if (!medium)
        QSKIP(why.c_str());
    QTemporaryDir source;
    for (int i = 0; i < 40; ++i)
        QVERIFY(MakeFile(source.filePath(QStringLiteral("t%1.mp3").arg(i, 2, 10, QLatin1Char('0'))), 200000));
    const bool launcher =
        !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
    TLauncherEntrySpy spy;
    QDBusConnection dock = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"));
    if (launcher) {
        QVERIFY(dock.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                             QStringLiteral("Update"), &spy, SLOT(Update(QString, QVariantMap))));
    }

    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, source.path(), 40));
    form->SelectAll1->trigger();
    const QString stick = QString::fromStdString(medium->Path());
    form->DestDirs->SelectPath(stick);
    QTRY_COMPARE(form->DestDirs->SelectedPath(), stick);
    form->Size->setCurrentIndex(kMediumCount - 1);  // Free space at destination
    QList<int> bar;
    QStringList titles;
    connect(form->MyDone, &QProgressBar::valueChanged, form.get(), [&](int value) { bar << value; });
    connect(form.get(), &QWidget::windowTitleChanged, form.get(), [&](const QString& title) { titles << title; });
    TBoxRecorder boxes;
    form->Go->click();
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 30000);
    QTRY_VERIFY(!form->JobRunning());

    QCOMPARE(boxes.Boxes.size(), 0);
    const int copied = FilesBelow(stick).size();
    QVERIFY(copied > 0 && copied < 40);
    QVERIFY2(form->MyDone->format().contains(QStringLiteral(" kopiert, %1 passen nicht; ").arg(40 - copied)),
             qPrintable(form->MyDone->format()));
    QCOMPARE(SelectedEntries(*form), 40);  // what did not fit stays selected for the next medium
    // The bar: forward only, to its end once.
    QCOMPARE(form->MyDone->maximum(), 1000);
    QVERIFY(!bar.isEmpty());
    QCOMPARE(bar.last(), 1000);
    QCOMPARE(bar.count(1000), 1);
    for (qsizetype i = 1; i < bar.size(); ++i)
        QVERIFY2(bar[i] > bar[i - 1], qPrintable(QStringLiteral("%1 after %2").arg(bar[i]).arg(bar[i - 1])));
    // The title likewise, and "Vantrel" again at the end.
    QVERIFY(titles.size() >= 3);
    QCOMPARE(titles.last(), QStringLiteral("Vantrel"));
    QCOMPARE(PercentOf(titles[titles.size() - 2]), 100);
    for (qsizetype i = 1; i + 1 < titles.size(); ++i)
        QVERIFY2(PercentOf(titles[i]) > PercentOf(titles[i - 1]), qPrintable(titles.join(u'|')));
    if (!launcher)
        return;  // no session bus: the window sends nothing to a dock
    QTRY_VERIFY(!spy.Updates.isEmpty() && !spy.Updates.last().value(QStringLiteral("progress-visible")).toBool());
    QList<double> shown;
    for (qsizetype i = 0; i + 1 < spy.Updates.size(); ++i)
        shown << spy.Updates[i].value(QStringLiteral("progress")).toDouble();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last(), 1.0);
    QCOMPARE(shown.count(1.0), 1);
    for (qsizetype i = 1; i < shown.size(); ++i)
        QVERIFY(shown[i] > shown[i - 1]);
    QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
}

// Escape while copies go on: for the two seconds the question is open no
// copy starts (one under way may end); Nein goes on to the same end as a run
// that was never asked.
void TestFormProgress::escapeHoldsTheRunAndNeinGoesOn()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkdir("src") && dir.mkdir("asked") && dir.mkdir("undisturbed"));
    for (int i = 0; i < 30; ++i)
        QVERIFY(MakeFile(root.filePath(QStringLiteral("src/s%1.mp3").arg(i, 2, 10, QLatin1Char('0'))), 3000 + i));

    const auto runInto = [&](const QString& out, bool ask, int& before, int& after) {
        auto form = ShowForm();
        QVERIFY(form);
        QVERIFY(OpenSourceFolder(*form, root.filePath("src"), 30));
        form->SelectAll1->trigger();
        form->DestDirs->SelectPath(out);
        QTRY_COMPARE(form->DestDirs->SelectedPath(), out);
        form->Size->setCurrentIndex(2);  // 32 MB
        RunSlowly(*form, 60);
        form->Go->click();
        // The question runs its own event loop: it is read, held open and
        // answered from timers, as a user would.
        QTimer look;
        QPointer<QMessageBox> question;
        QString otherBox;
        if (ask) {
            QTRY_VERIFY_WITH_TIMEOUT(FilesBelow(out).size() >= 3, 10000);
            look.setInterval(20);
            connect(&look, &QTimer::timeout, form.get(), [&] {
                auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!open)
                    return;
                if (question) {
                    if (open != question)
                        otherBox = open->text();
                    return;
                }
                question = open;
                before = int(FilesBelow(out).size());
                QTimer::singleShot(2000, open, [&, open] {
                    after = int(FilesBelow(out).size());
                    QTest::keyClick(open, Qt::Key_Escape);  // Nein
                });
            });
            look.start();
            QTest::keyClick(form.get(), Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(after > 0, 10000);
            look.stop();
            QCOMPARE(otherBox, QString());  // no other box over the question
        }
        QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 30000);
        QTRY_VERIFY(!form->JobRunning());
    };
    int before = 0, after = 0, unused = 0;
    runInto(root.filePath("asked"), true, before, after);
    QVERIFY2(after - before <= 2, qPrintable(QStringLiteral("%1 copies, then %2").arg(before).arg(after)));
    QVERIFY(before < 30);
    runInto(root.filePath("undisturbed"), false, unused, unused);
    const auto asked = FilesBelow(root.filePath("asked"));
    QCOMPARE(asked.size(), 30);
    QCOMPARE(asked, FilesBelow(root.filePath("undisturbed")));
}

// Stopped while the time left is shown: the bar tells what was made, and
// no time left stands beside "Abgebrochen".
void TestFormProgress::noTimeLeftAfterAStop()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkdir("src") && dir.mkdir("out"));
    for (int i = 0; i < 60; ++i)
        QVERIFY(MakeFile(root.filePath(QStringLiteral("src/s%1.mp3").arg(i, 2, 10, QLatin1Char('0'))), 5000));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, root.filePath("src"), 60));
    form->SelectAll1->trigger();
    form->DestDirs->SelectPath(root.filePath("out"));
    QTRY_COMPARE(form->DestDirs->SelectedPath(), root.filePath("out"));
    form->Size->setCurrentIndex(2);
    RunSlowly(*form, 120);
    form->Go->click();
    QTRY_VERIFY_WITH_TIMEOUT(form->MyDone->format().contains(QStringLiteral("noch ")), 15000);
    TBoxRecorder boxes(Qt::Key_Enter);  // Ja
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Abgebrochen"), 10000);
    QTRY_VERIFY(!form->JobRunning());
    QCOMPARE(boxes.Boxes.size(), 1);
    const QString shown = form->MyDone->format();
    QVERIFY2(!shown.contains(QStringLiteral("noch")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral(" MB kopiert")), qPrintable(shown));
    QCOMPARE(form->windowTitle(), QStringLiteral("Vantrel"));
}

QTEST_MAIN(TestFormProgress)
#include "tst_mainwindow_progress.moc"
