// The Copy run from the window's side: the job works on a thread of its own
// while the window takes no input, its boxes hold the job, an error ends in
// the error box, and closing the window waits for the run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "Application.h"
#include "JobRunner.h"
#include "MainWindowFixture.h"
#include "BoxRecorder.h"

namespace {

// Holds the job's thread until the test lets it go.
class TGate {
public:
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool Reached()
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_reached = false;
};

// A window whose run the test holds at a gate. The gate opens before the
// window goes, also when a test ends early, so the window can wait for its run.
struct THeldWindow {
    QTemporaryDir root;
    TGate gate;
    std::unique_ptr<TForm1> form;
    ~THeldWindow() { gate.Open(); }
};

// The run's sources, except that reading the list fails the way a broken
// window would.
class TFailingList : public TJobSources {
public:
    explicit TFailingList(const TJobSources& sources) : m_sources(sources) {}
    std::int32_t SourceCount() const override { throw std::runtime_error("Liste nicht lesbar"); }
    bool IsSourceSelected(std::int32_t index) const override { return m_sources.IsSourceSelected(index); }
    std::string SourcePath(std::int32_t index) const override { return m_sources.SourcePath(index); }

private:
    const TJobSources& m_sources;
};

}  // namespace

class TestFormRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noInputWhileTheJobRuns();
    void boxesHoldTheJob();
    void errorInTheRunShowsTheErrorBox();
    void closeWaitsForTheRun();
    void refillQuestionOffersThreeAnswers_data();
    void refillQuestionOffersThreeAnswers();
    void endProgramClosesTheRunsBox();
    void escapeAsksAndNeinGoesOn();
    void closeAsksAndNeinGoesOn();
    void escapeJaStopsAndTheWindowStays();
    void progressTextTitleAndResult();
    void questionBeforeCopyingNeinWritesNothing();
    void aFailedStartGivesTheWindowBack();
    void deselectionsFollowTheListWhenItChanges();
    void theWindowFollowsTheWalkWhileTheJobWorks();
    void aStopThatHangsSaysItWaitsForTheMedium();

private:
    // A window with three files of 2 MiB whose real run stops at the first
    // chunk of its first copy until the gate opens; medium "32 MB".
    bool HoldRealRun(THeldWindow& held);
    // A window showing three files in a folder of its own, destination set.
    std::unique_ptr<TForm1> FormWithFiles(QTemporaryDir& root);
    // Such a window whose run stops at the gate, with Copy disabled and the
    // status "Init", and ends with "Fertig" once the gate opens.
    bool HoldRun(THeldWindow& held);
};

void TestFormRun::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

std::unique_ptr<TForm1> TestFormRun::FormWithFiles(QTemporaryDir& root)
{
    if (!root.isValid() || !QDir(root.path()).mkdir("src") || !QDir(root.path()).mkdir("out"))
        return nullptr;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        if (!MakeFile(root.filePath(QStringLiteral("src/") + name), 100))
            return nullptr;
    }
    auto form = ShowForm();
    if (!form || !OpenSourceFolder(*form, root.filePath("src"), 3))
        return nullptr;
    form->DestDirs->SelectPath(root.filePath("out"));
    if (!QTest::qWaitFor([&] { return form->DestDirs->SelectedPath() == root.filePath("out"); }))
        return nullptr;
    return form;
}

bool TestFormRun::HoldRun(THeldWindow& held)
{
    held.form = FormWithFiles(held.root);
    if (!held.form)
        return false;
    held.form->JobRunner()->SetJobBody(
        [&gate = held.gate](TCopyJob&, const TJobSettings&, const TJobSources&, TJobHost& host) {
            host.EnableCopy(false);
            host.ShowStatus(TJobText::Words("Init"));
            gate.Pass();
            host.ShowStatus(TJobText::Words("Fertig"));
            host.EnableCopy(true);
        });
    return true;
}

void TestFormRun::noInputWhileTheJobRuns()
{
    THeldWindow held;
    QVERIFY(HoldRun(held));
    auto& [root, gate, form] = held;
    form->SourceFiles->setFocus();
    QTRY_VERIFY(form->SourceFiles->hasFocus());

    form->GoClick();
    QTRY_VERIFY(gate.Reached());
    QTRY_COMPARE(form->Status->text(), QStringLiteral("Init"));
    QVERIFY(!form->Go->isEnabled());
    QVERIFY(form->JobRunning());
    // Keys, shortcuts and clicks all go nowhere; the controls are not greyed.
    // They are sent to the window as the window system sends them.
    QWindow* window = form->windowHandle();
    const QPoint albums = form->Albums->mapTo(form.get(), form->Albums->rect().center());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::mouseClick(window, Qt::LeftButton, {}, albums);
    QCOMPARE(SelectedEntries(*form), 0);
    QVERIFY(form->SourceFiles->hasFocus());
    QVERIFY(form->Albums->isChecked());
    QVERIFY(form->SourceFiles->isEnabled() && form->Albums->isEnabled());
    form->GoClick();  // a second run cannot start while one goes on

    gate.Open();
    QTRY_VERIFY(!form->JobRunning());
    QCOMPARE(form->Status->text(), QStringLiteral("Fertig"));
    QVERIFY(form->Go->isEnabled());
    // Input reaches the controls again.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedEntries(*form), 3);
    QTest::mouseClick(window, Qt::LeftButton, {}, albums);
    QVERIFY(!form->Albums->isChecked());
    QVERIFY(form->Albums->hasFocus());
}

void TestFormRun::boxesHoldTheJob()
{
    QTemporaryDir root;
    auto form = FormWithFiles(root);
    QVERIFY(form);
    std::atomic<int> passed{0};
    form->JobRunner()->SetJobBody([&passed](TCopyJob&, const TJobSettings&, const TJobSources&, TJobHost& host) {
        host.ShowInformation(TJobText::Verbatim("eins"));
        passed = 1;
        host.ShowWarning(TJobText::Verbatim("zwei"));
        passed = 2;
    });
    // Each box notes how far the job had got when it opened and once more
    // after a turn of its event loop, then closes with Esc.
    QList<int> passedWhileOpen;
    QStringList shown;
    SetBoxObserver([&](QMessageBox& box) {
        passedWhileOpen << passed.load();
        shown << box.windowTitle() + u':' + box.text();
        QPointer<QMessageBox> target(&box);
        QTimer::singleShot(0, &box, [&, target] {
            passedWhileOpen << passed.load();
            if (target)
                QTest::keyClick(target->focusWidget() ? target->focusWidget() : target.data(), Qt::Key_Escape);
        });
    });
    form->GoClick();
    QTRY_VERIFY(!form->JobRunning());
    SetBoxObserver({});
    QCOMPARE(shown, (QStringList{QStringLiteral("Informationen:eins"), QStringLiteral("Warnung:zwei")}));
    QCOMPARE(passedWhileOpen, (QList<int>{0, 0, 1, 1}));
    QCOMPARE(passed.load(), 2);
}

void TestFormRun::errorInTheRunShowsTheErrorBox()
{
    QTemporaryDir root;
    auto form = FormWithFiles(root);
    QVERIFY(form);
    form->JobRunner()->SetJobBody(
        [](TCopyJob& job, const TJobSettings& settings, const TJobSources& sources, TJobHost& host) {
            TFailingList failing(sources);
            job.Run(settings, failing, host);
        });
    TBoxRecorder boxes;
    form->GoClick();
    QTRY_VERIFY(!form->JobRunning());
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].caption, QStringLiteral("Vantrel"));
    QCOMPARE(boxes.Boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.Boxes[0].text, QStringLiteral("Liste nicht lesbar."));
    QCOMPARE(form->Status->text(), QStringLiteral("Abgebrochen"));
    QVERIFY(form->Go->isEnabled());
    QVERIFY(QDir(root.filePath("out")).isEmpty());
}

void TestFormRun::closeWaitsForTheRun()
{
    THeldWindow held;
    QVERIFY(HoldRun(held));
    auto& [root, gate, form] = held;
    QSignalSpy finished(form.get(), &TForm1::RunFinished);
    form->GoClick();
    QTRY_VERIFY(gate.Reached());

    TBoxRecorder boxes(Qt::Key_Enter);  // Ja, the default of the question
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].text, QStringLiteral("Kopieren abbrechen?"));
    QVERIFY(form->isVisible());
    gate.Open();
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(finished.count(), 1);
    QVERIFY(!form->JobRunning());
}

void TestFormRun::escapeAsksAndNeinGoesOn()
{
    THeldWindow held;
    QVERIFY(HoldRun(held));
    auto& [root, gate, form] = held;
    form->GoClick();
    QTRY_VERIFY(gate.Reached());

    {
        TBoxRecorder boxes(Qt::Key_Escape);  // Escape again: Nein
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
        const TShownBox& box = boxes.Boxes[0];
        QCOMPARE(box.caption, QStringLiteral("Bestätigen"));
        QCOMPARE(box.text, QStringLiteral("Kopieren abbrechen?"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
        QTRY_VERIFY(box.closedByKey);
        QVERIFY(box.modal);
    }
    QVERIFY(form->JobRunning());
    gate.Open();
    QTRY_VERIFY(!form->JobRunning());
    QCOMPARE(form->Status->text(), QStringLiteral("Fertig"));
    QVERIFY(form->isVisible());
}

void TestFormRun::closeAsksAndNeinGoesOn()
{
    THeldWindow held;
    QVERIFY(HoldRun(held));
    auto& [root, gate, form] = held;
    form->GoClick();
    QTRY_VERIFY(gate.Reached());

    TBoxRecorder boxes(Qt::Key_Escape);
    QVERIFY(!form->close());
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].text, QStringLiteral("Kopieren abbrechen?"));
    QTRY_VERIFY(boxes.Boxes[0].closedByKey);
    QVERIFY(form->JobRunning());
    gate.Open();
    QTRY_VERIFY(!form->JobRunning());
    QCOMPARE(form->Status->text(), QStringLiteral("Fertig"));
    QVERIFY(form->isVisible());
}

bool TestFormRun::HoldRealRun(THeldWindow& held)
{
    QTemporaryDir& root = held.root;
    if (!root.isValid() || !QDir(root.path()).mkdir("src") || !QDir(root.path()).mkdir("out"))
        return false;
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        QFile file(root.filePath(QStringLiteral("src/") + name));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(2 << 20, name[0])) != (2 << 20))
            return false;
    }
    held.form = ShowForm();
    if (!held.form || !OpenSourceFolder(*held.form, root.filePath("src"), 3))
        return false;
    TForm1& form = *held.form;
    form.DestDirs->SelectPath(root.filePath("out"));
    if (!QTest::qWaitFor([&] { return form.DestDirs->SelectedPath() == root.filePath("out"); }))
        return false;
    form.Size->setCurrentIndex(2);  // below the free space of any temporary folder
    form.SelectAll1Click();
    form.JobRunner()->SetJobBody(
        [&gate = held.gate](TCopyJob& job, const TJobSettings& settings, const TJobSources& sources, TJobHost& host) {
            job.SetChunkObserver([&gate, held = false](const std::string&, std::int64_t) mutable {
                if (!held)
                    gate.Pass();
                held = true;
            });
            job.Run(settings, sources, host);
        });
    return true;
}

void TestFormRun::escapeJaStopsAndTheWindowStays()
{
    THeldWindow held;
    QVERIFY(HoldRealRun(held));
    auto& [root, gate, form] = held;
    form->GoClick();
    QTRY_VERIFY(gate.Reached());

    TBoxRecorder boxes(Qt::Key_Enter);  // Ja, the default of this question
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QTRY_VERIFY(boxes.Boxes[0].closedByKey);
    gate.Open();
    QTRY_VERIFY(!form->JobRunning());
    QCOMPARE(form->Status->text(), QStringLiteral("Abgebrochen"));
    QVERIFY(form->Go->isEnabled());
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Vantrel"));
    QCOMPARE(boxes.Boxes.size(), 1);  // nothing more was asked or said
    // The copy in progress removed itself, and with it went the folders the
    // run had made for it: nothing is left, not even an empty Disk001.
    QDirIterator left(root.filePath("out"), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    QStringList names;
    while (left.hasNext())
        names << left.next();
    QCOMPARE(names, QStringList{});
}

void TestFormRun::progressTextTitleAndResult()
{
    THeldWindow held;
    QVERIFY(HoldRealRun(held));
    auto& [root, gate, form] = held;
    QCOMPARE(form->MyDone->text(), QStringLiteral("0 %"));  // reads as a progress bar before any run
    form->GoClick();
    QTRY_VERIFY(gate.Reached());

    // Held in the first copy: nothing done yet of three files, 6 MB.
    QTRY_COMPARE(form->MyDone->text(), QStringLiteral("0/3 Files, 0/6 MB"));
    // The copy in progress comes with the bar's next turn, a quarter second on.
    QTRY_VERIFY2(form->MyDone->toolTip().startsWith(QStringLiteral("Disk001/Album001/00")),
                 qPrintable(form->MyDone->toolTip()));
    // The gathering's share of the run is behind it, no copy is.
    QCOMPARE(form->windowTitle(), QStringLiteral("2 % \u2013 Vantrel"));
    gate.Open();
    QTRY_VERIFY(!form->JobRunning());
    QCOMPARE(form->Status->text(), QStringLiteral("Fertig"));
    QCOMPARE(form->MyDone->text(), QStringLiteral("3 Files, 1 Disk, 1 Album, 6 MB kopiert"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Vantrel"));
}

void TestFormRun::questionBeforeCopyingNeinWritesNothing()
{
    QTemporaryDir root;
    auto form = FormWithFiles(root);
    QVERIFY(form);
    QVERIFY(QDir(root.path()).mkpath("out/Disk001"));
    QVERIFY(MakeFile(root.filePath("out/Disk001/001_a.mp3"), 10));
    form->Size->setCurrentIndex(2);
    form->SelectAll1Click();
    TBoxRecorder boxes(Qt::Key_Enter);  // Nein is the default of the questions before copying
    form->GoClick();
    QTRY_VERIFY(!form->JobRunning());
    QCOMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].caption, QStringLiteral("Bestätigen"));
    QVERIFY2(boxes.Boxes[0].text.startsWith(QStringLiteral("Am Ziel liegen schon 1 File(s) in Disk-Ordnern")),
             qPrintable(boxes.Boxes[0].text));
    QCOMPARE(form->Status->text(), QStringLiteral("Abgebrochen"));
    QVERIFY(form->Go->isEnabled());
    QCOMPARE(QDir(root.filePath("out/Disk001")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("001_a.mp3")});
}

void TestFormRun::refillQuestionOffersThreeAnswers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("after");  // Disk001 afterwards
    QTest::newRow("Ersetzen") << QStringLiteral("&Ersetzen") << QStringList{"001_b.mp3", "notes.txt"};
    QTest::newRow("Hinzufügen") << QStringLiteral("&Hinzufügen")
                                << QStringList{"001_a.mp3", "001_b.mp3", "002_a.mp3", "notes.txt"};
    QTest::newRow("Abbrechen") << QStringLiteral("&Abbrechen") << QStringList{"001_a.mp3", "002_a.mp3", "notes.txt"};
}

// Disk001 holds two copies of an earlier run and the user's notes; the
// question's answer, given by its button, decides what stays.
void TestFormRun::refillQuestionOffersThreeAnswers()
{
    QFETCH(QString, button);
    QFETCH(QStringList, after);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkpath("src") && dir.mkpath("out/Disk001"));
    QVERIFY(MakeFile(root.filePath("src/b.mp3"), 100));
    for (const char* name : {"001_a.mp3", "002_a.mp3", "notes.txt"})
        QVERIFY(MakeFile(root.filePath("out/Disk001/") + QLatin1String(name), 10));
    auto form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, root.filePath("src"), 1));
    form->SelectAll1Click();
    form->DestDirs->SelectPath(root.filePath("out"));
    QTRY_COMPARE(form->DestDirs->SelectedPath(), root.filePath("out"));
    form->Size->setCurrentIndex(2);
    form->Albums->setChecked(false);
    QStringList texts, buttons;
    SetBoxObserver([&](QMessageBox& box) {
        texts << box.text();
        for (QAbstractButton* shown : box.buttons())
            buttons << shown->text();
        QTimer::singleShot(0, &box, [&box, button]() {
            for (QAbstractButton* shown : box.buttons())
                if (shown->text() == button)
                    shown->click();
        });
    });
    form->GoClick();
    QTRY_VERIFY_WITH_TIMEOUT(!form->JobRunning(), 20000);
    SetBoxObserver({});
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(QStringLiteral("Am Ziel liegen schon 3 File(s) in Disk-Ordnern (Disk001 …), davon 2 "
                                                "Kopien früherer Läufe.")),
             qPrintable(texts[0]));
    QCOMPARE(buttons, (QStringList{"&Ersetzen", "&Hinzufügen", "&Abbrechen"}));
    QCOMPARE(QDir(root.filePath("out/Disk001")).entryList(QDir::Files, QDir::Name), after);
    QCOMPARE(form->Status->text(),
             button == QLatin1String("&Abbrechen") ? QStringLiteral("Abgebrochen") : QStringLiteral("Fertig"));
}

void TestFormRun::endProgramClosesTheRunsBox()
{
    QTemporaryDir root;
    auto form = FormWithFiles(root);
    QVERIFY(form);
    std::atomic<bool> returned{false};
    form->JobRunner()->SetJobBody([&returned](TCopyJob&, const TJobSettings&, const TJobSources&, TJobHost& host) {
        host.ShowInformation(TJobText::Verbatim("offen"));
        returned = true;
        host.ShowWarning(TJobText::Verbatim("nie gezeigt"));  // the run was asked to stop: no further box
    });
    QStringList shown;
    SetBoxObserver([&](QMessageBox& box) {
        shown << box.text();
        QTimer::singleShot(0, form.get(), [&form] { form->EndProgram(); });
    });
    form->GoClick();
    QTRY_VERIFY(!form->isVisible());
    SetBoxObserver({});
    QVERIFY(returned.load());
    QCOMPARE(shown, QStringList{QStringLiteral("offen")});
    QVERIFY(!form->JobRunning());
}

// No thread to be had for the run (a limit on processes): the error box
// says why, and the window takes input again instead of staying blocked.
void TestFormRun::aFailedStartGivesTheWindowBack()
{
    if (::geteuid() != 0)
        QSKIP("a process limit of a user of its own needs root");
    QTemporaryDir root;
    auto form = FormWithFiles(root);
    QVERIFY(form);
    TBoxRecorder boxes;
    struct rlimit old {};
    QCOMPARE(::getrlimit(RLIMIT_NPROC, &old), 0);
    const struct rlimit one {
        1, old.rlim_max
    };
    // For the time of the click the process is a user of its own (54321,
    // which runs nothing else), whose limit its own threads use up; root
    // stays its saved user, to come back to.
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &one), 0);
    QCOMPARE(::setresuid(54321, 54321, 0), 0);
    form->GoClick();
    const bool back = ::setresuid(0, 0, 0) == 0;
    ::setrlimit(RLIMIT_NPROC, &old);
    QVERIFY(back);

    QVERIFY(!form->JobRunning());
    QCOMPARE(boxes.Boxes.size(), 1);
    QCOMPARE(boxes.Boxes[0].icon, QMessageBox::Critical);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->SourceFiles->setFocus();
    QTRY_VERIFY(form->SourceFiles->hasFocus());
    QTest::keyClick(form->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedEntries(*form), 3);
}

// The list is read again while the run goes on (files came and went), so
// the indices the job deselects by no longer point at the same entries: the
// entries it meant are deselected, and no other.
void TestFormRun::deselectionsFollowTheListWhenItChanges()
{
    THeldWindow held;
    auto& [root, gate, form] = held;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkpath("src/empty") && dir.mkpath("src/gone") && dir.mkpath("src/music") && dir.mkdir("out"));
    for (const char* name : {"music/x.mp3", "a.mp3", "b.mp3", "c.mp3"})
        QVERIFY(MakeFile(root.filePath(QStringLiteral("src/") + name), 100));
    form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, root.filePath("src"), 6));
    form->DestDirs->SelectPath(root.filePath("out"));
    QTRY_COMPARE(form->DestDirs->SelectedPath(), root.filePath("out"));
    form->Size->setCurrentIndex(2);
    form->SelectAll1Click();
    form->JobRunner()->SetJobBody(
        [&gate = held.gate](TCopyJob& job, const TJobSettings& settings, const TJobSources& sources, TJobHost& host) {
            gate.Pass();
            job.Run(settings, sources, host);
        });
    TBoxRecorder boxes;
    form->GoClick();
    QTRY_VERIFY(gate.Reached());
    // As the job took it: empty/ gone/ music/ a b c. The job will deselect
    // empty/ (nothing in it), gone/ and b.mp3 (no longer there): entries 0,
    // 1 and 4, which in the list read again are empty/, music/ and c.mp3.
    QVERIFY(dir.rmdir("src/gone") && dir.remove("src/b.mp3"));
    QVERIFY(MakeFile(root.filePath("src/0.mp3"), 100));
    form->SourceFiles->Reload();
    QTRY_VERIFY(form->SourceFiles->IsLoaded());
    const QStringList now{QStringLiteral("empty"), QStringLiteral("music"), QStringLiteral("0.mp3"),
                          QStringLiteral("a.mp3"), QStringLiteral("c.mp3")};
    QStringList listed;
    for (int i = 0; i < form->SourceFiles->EntryCount(); ++i)
        listed << QFileInfo(form->SourceFiles->EntryPath(i)).fileName();
    QCOMPARE(listed, now);
    gate.Open();
    QTRY_VERIFY(!form->JobRunning());

    QStringList selected;
    for (int i = 0; i < form->SourceFiles->EntryCount(); ++i) {
        if (form->SourceFiles->IsEntrySelected(i))
            selected << QFileInfo(form->SourceFiles->EntryPath(i)).fileName();
    }
    QCOMPARE(selected, (QStringList{QStringLiteral("music"), QStringLiteral("a.mp3"), QStringLiteral("c.mp3")}));
    // The copies the job made are of the entries it took.
    QStringList copied;
    QDirIterator copies(root.filePath("out"), QDir::Files, QDirIterator::Subdirectories);
    while (copies.hasNext())
        copied << copies.next().section(u'_', -1);
    copied.sort();
    QCOMPARE(copied, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("c.mp3"), QStringLiteral("x.mp3")}));
}

// The bar and the list follow the job's progress and deselections a few
// dozen times a second, also while the job goes on working and says nothing
// else.
void TestFormRun::theWindowFollowsTheWalkWhileTheJobWorks()
{
    THeldWindow held;
    held.form = FormWithFiles(held.root);
    QVERIFY(held.form);
    auto& [root, gate, form] = held;
    form->SelectAll1Click();
    std::atomic<bool> firstShown{false};
    std::atomic<bool> stillSelected{true};
    form->JobRunner()->SetJobBody([&](TCopyJob&, const TJobSettings&, const TJobSources& sources, TJobHost& host) {
        host.SetProgressMax(10);
        host.SetProgressPosition(1);
        // The window has shown the first position; what follows comes while
        // the job makes no other call.
        for (int wait = 0; wait < 10000 && !firstShown; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host.DeselectSource(1);
        host.SetProgressPosition(4);
        stillSelected = sources.IsSourceSelected(1);  // the run sees its own deselection at once
        gate.Pass();
    });
    // Told at once, so the job's next steps come while the window paces them.
    connect(form->MyDone, &QProgressBar::valueChanged, form.get(), [&](int value) { firstShown = value >= 1; });
    form->GoClick();
    QTRY_VERIFY(gate.Reached());
    QVERIFY(!stillSelected);
    QTRY_COMPARE(form->MyDone->value(), 4);
    QTRY_VERIFY(!form->SourceFiles->IsEntrySelected(1));
    QTRY_COMPARE(form->SourceFiles->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(form->windowTitle(), QStringLiteral("40 % \u2013 Vantrel"));
    QVERIFY(form->JobRunning());
    gate.Open();
    QTRY_VERIFY(!form->JobRunning());
}

// A stopped run that does not end (a medium that stalls) keeps the window
// alive and says what it waits for; a second close ends the program without
// it, and the run, once it ends, still closes the window as asked.
void TestFormRun::aStopThatHangsSaysItWaitsForTheMedium()
{
    THeldWindow held;
    QVERIFY(HoldRun(held));
    auto& [root, gate, form] = held;
    QSignalSpy abandoned(form.get(), &TForm1::RunAbandoned);
    form->GoClick();
    QTRY_VERIFY(gate.Reached());

    TBoxRecorder boxes(Qt::Key_Enter);  // Ja
    QVERIFY(!form->close());
    QTRY_COMPARE(boxes.Boxes.size(), 1);
    QTRY_COMPARE(form->Status->text(), QStringLiteral("Warte auf das Medium \u2026"));
    QVERIFY(form->isVisible());
    QVERIFY(form->JobRunning());
    QCOMPARE(abandoned.count(), 0);

    QVERIFY(!form->close());
    QCOMPARE(abandoned.count(), 1);
    QCOMPARE(abandoned[0][0].toString(), QStringLiteral("Das Medium ist möglicherweise unvollständig"));
    QCOMPARE(form->Status->text(), QStringLiteral("Das Medium ist möglicherweise unvollständig"));
    QCOMPARE(boxes.Boxes.size(), 1);  // nothing more was asked
    gate.Open();
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(!form->JobRunning());
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestFormRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow_run.moc"
