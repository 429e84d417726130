// The window over a medium whose final flush stalls (faultfs.py holds the
// fsync of the destination folder until the test lets it go): a stop during
// that flush keeps the window alive and says that it waits for the medium; a
// second request to end (a close, a signal) ends the program without the
// run; a medium that answers again ends the run as a stop does.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Application.h"
#include "BoxRecorder.h"
#include "FaultFs.h"
#include "JobRunner.h"
#include "MainWindowFixture.h"

namespace {

const QString kWaiting = QStringLiteral("Warte auf das Medium \u2026");
const QString kIncomplete = QStringLiteral("Das Medium ist möglicherweise unvollständig");

// The window writing to the FUSE medium. The held flush is let go before the
// window waits for its run, also when a test ends early, so no test leaves
// a thread or a mount behind.
struct TStalledMedium {
    std::unique_ptr<FaultFs> fs;
    QTemporaryDir root;
    std::unique_ptr<TForm1> form;
    ~TStalledMedium()
    {
        if (fs)
            fs->Set("hold-fsyncdir", false);
        form.reset();
    }
};

}  // namespace

class TestFormMedium : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stopDuringAStalledFlush_data();
    void stopDuringAStalledFlush();
};

void TestFormMedium::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestFormMedium::stopDuringAStalledFlush_data()
{
    // first: how the stop was asked for; then: what the user does while it
    // waits for the medium, before the medium answers again.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("then");
    QTest::addColumn<bool>("abandoned");
    QTest::addColumn<bool>("windowStays");
    QTest::newRow("close, the medium answers") << "close" << QStringList{} << false << false;
    QTest::newRow("close twice") << "close" << QStringList{"close"} << true << false;
    QTest::newRow("signal twice") << "signal" << QStringList{"signal"} << true << false;
    QTest::newRow("signal, then close") << "signal" << QStringList{"close"} << true << false;
    QTest::newRow("Escape, the medium answers") << "escape" << QStringList{} << false << true;
    // After Escape the window stays: a close is the first request to end.
    QTest::newRow("Escape, then close") << "escape" << QStringList{"close"} << false << false;
    QTest::newRow("Escape, then close twice") << "escape" << QStringList{"close", "close"} << true << false;
}

void TestFormMedium::stopDuringAStalledFlush()
{
    QFETCH(QString, first);
    QFETCH(QStringList, then);
    QFETCH(bool, abandoned);
    QFETCH(bool, windowStays);
    TStalledMedium medium;
    std::string why;
    medium.fs = FaultFs::Mount(why);
    if (!medium.fs)
        QSKIP(why.c_str());
    QTemporaryDir& root = medium.root;
    QVERIFY(root.isValid() && QDir(root.path()).mkdir("src"));
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        QVERIFY(MakeFile(root.filePath(QStringLiteral("src/") + name), 100000));
    medium.form = ShowForm();
    QVERIFY(medium.form);
    TForm1& form = *medium.form;
    QVERIFY(OpenSourceFolder(form, root.filePath("src"), 3));
    const QString destination = QString::fromStdString(medium.fs->Path());
    form.DestDirs->SelectPath(destination);
    QTRY_COMPARE(form.DestDirs->SelectedPath(), destination);
    form.Size->setCurrentIndex(2);
    form.SelectAll1Click();
    QSignalSpy abandons(&form, &TForm1::RunAbandoned);
    TBoxRecorder boxes(Qt::Key_Enter);  // Ja to "Kopieren abbrechen?"

    medium.fs->Set("hold-fsyncdir", true);
    form.GoClick();
    QTRY_VERIFY_WITH_TIMEOUT(medium.fs->Holding("fsyncdir-held"), 20000);
    QTRY_COMPARE(form.Status->text(), QStringLiteral("Schreibe auf das Medium"));

    if (first == "signal") {
        // The flush is known to be under way: no stop time is waited out.
        form.EndProgram();
        QCOMPARE(form.Status->text(), kWaiting);
    } else {
        if (first == "close")
            QVERIFY(!form.close());
        else
            QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].text, QStringLiteral("Kopieren abbrechen?"));
        QTRY_COMPARE(form.Status->text(), kWaiting);
    }
    QVERIFY(form.isVisible());
    QVERIFY(form.JobRunning());
    QVERIFY(medium.fs->Holding("fsyncdir-held"));

    for (const QString& step : then) {
        if (step == "close")
            QVERIFY(!form.close());
        else
            form.EndProgram();
    }
    QCOMPARE(abandons.count(), abandoned ? 1 : 0);
    QCOMPARE(form.Status->text(), abandoned ? kIncomplete : kWaiting);
    QVERIFY(form.JobRunning());
    QCOMPARE(boxes.Boxes.size(), first == "signal" ? 0 : 1);  // a stop is asked about once

    // The medium answers: the run ends as a stopped one does.
    medium.fs->Set("hold-fsyncdir", false);
    QTRY_VERIFY_WITH_TIMEOUT(!form.JobRunning(), 20000);
    QCOMPARE(form.Status->text(), QStringLiteral("Abgebrochen"));
    QTRY_COMPARE(form.isVisible(), windowStays);
    if (windowStays)
        QVERIFY(form.Go->isEnabled());
    QCOMPARE(abandons.count(), abandoned ? 1 : 0);
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestFormMedium test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow_medium.moc"
