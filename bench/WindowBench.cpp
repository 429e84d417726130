// The gathering phase run from the main window, against vantrel-drive on the
// same files in the same run. The files are empty, so gathering probes every
// one and takes the selection away from every one: the worst case for the
// window's source-list access (every entry read, every entry deselected).
// Also the listing of the folder in the window, against `ls -l` of it.
//
//   vantrel_bench_window [files...]      default 20000 100000; ROUNDS=5
//
// Prints, per folder size, the median seconds of Select All, of the window's
// gathering (from Copy until the information box opens) and of vantrel-drive
// on the same files, and the ratio window / driver; then the seconds until
// the list was complete, the median of `ls -l`, their ratio, and the
// resident memory before and after the listing.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Application.h"
#include "MainWindow.h"
#include "Median.h"
#include "MessageBoxes.h"
#include "ShellViews.h"
#include "WindowListing.h"

namespace {

struct TRound {
    double selectAll = 0;
    double window = 0;
    double drive = 0;
};

// One round in the window: Select All, then Copy; the clock stops when the
// job opens its information box, which is the end of gathering.
std::optional<TRound> WindowRound(TForm1& form, int files)
{
    TRound round;
    QElapsedTimer clock;
    clock.start();
    form.SelectAll1Click();
    round.selectAll = clock.nsecsElapsed() / 1e9;

    std::optional<double> gathered;
    QString firstBox;
    SetBoxObserver([&](QMessageBox& box) {
        if (!gathered) {
            gathered = clock.nsecsElapsed() / 1e9;
            firstBox = box.text();
        }
        QPointer<QMessageBox> target(&box);
        QTimer::singleShot(0, &box, [target] {
            if (target)
                target->buttons().front()->click();
        });
    });
    // The job runs on its own thread while the window serves its events in
    // an event loop, as in the program. Not QTest::qWaitFor: between two
    // passes over the events it sleeps 10 ms, which held the job's host
    // calls, and the measured time, for up to 10 ms.
    QEventLoop loop;
    QObject::connect(&form, &TForm1::RunFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    clock.restart();
    form.GoClick();
    loop.exec();
    SetBoxObserver({});
    const bool ended = !form.JobRunning();
    if (!ended) {
        std::fprintf(stderr, "the window's run did not end\n");
        return std::nullopt;
    }

    // The box names the first files and their reason after its first line.
    const QString expected = QStringLiteral("%1 File(s) wieder deselektiert.").arg(files);
    if (!gathered || firstBox.section(QLatin1Char('\n'), 0, 0) != expected) {
        std::fprintf(stderr, "window run went wrong: first box \"%s\"\n", qPrintable(firstBox));
        return std::nullopt;
    }
    round.window = *gathered;
    return round;
}

std::optional<double> DriveRound(const QString& list, const QString& dest)
{
    QProcess drive;
    QElapsedTimer clock;
    clock.start();
    drive.start(QStringLiteral(VANTREL_DRIVE),
                {QStringLiteral("--dest"), dest, QStringLiteral("--medium"), QStringLiteral("0"),
                 QStringLiteral("--from"), list});
    if (!drive.waitForFinished(600000) || drive.exitCode() != 0) {
        std::fprintf(stderr, "vantrel-drive failed: %s\n", drive.readAllStandardError().constData());
        return std::nullopt;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!drive.readAllStandardOutput().contains("File(s) wieder deselektiert.")) {
        std::fprintf(stderr, "vantrel-drive did not deselect\n");
        return std::nullopt;
    }
    return seconds;
}

bool Measure(int files, int rounds)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vantrel-bench-window.XXXXXX"));
    if (!root.isValid() || !QDir(root.path()).mkdir(QStringLiteral("src"))
        || !QDir(root.path()).mkdir(QStringLiteral("out")))
        return false;
    const QString source = root.filePath(QStringLiteral("src"));
    QFile list(root.filePath(QStringLiteral("list.txt")));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < files; ++i) {
        const QString path = QStringLiteral("%1/track%2.mp3").arg(source).arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        list.write(QFile::encodeName(path) + '\n');
    }
    list.close();

    std::vector<double> lsTimes;
    for (int r = 0; r < rounds; ++r) {
        const std::optional<double> l = LsSeconds(source);
        if (!l)
            return false;
        lsTimes.push_back(*l);
    }

    // Gathering is measured once both views have settled, as when a user
    // selects and presses Copy a moment later: while the source tree sorts
    // 20,000 entries after each batch it reads, the UI thread is busy with it.
    TForm1 form;
    const std::optional<TWindowListing> listing = ListInWindow(form, source, files);
    if (!listing)
        return false;
    const double listed = listing->Seconds;
    form.DestDirs->SelectPath(root.filePath(QStringLiteral("out")));

    std::vector<double> selectAll, window, drive;
    for (int r = 0; r < rounds; ++r) {  // in turns, so load from elsewhere spreads evenly
        const std::optional<TRound> w = WindowRound(form, files);
        const std::optional<double> d = DriveRound(list.fileName(), root.filePath(QStringLiteral("out")));
        if (!w || !d)
            return false;
        selectAll.push_back(w->selectAll);
        window.push_back(w->window);
        drive.push_back(*d);
    }
    const double windowMedian = Median(window);
    const double driveMedian = Median(drive);
    std::printf(
        "%6d files: listed %.3f s, Select All %.4f s, gathering in the window %.4f s "
        "(%.2f us/file), vantrel-drive %.4f s (%.2f us/file), ratio window/drive %.2f\n",
        files, listed, Median(selectAll), windowMedian, windowMedian / files * 1e6, driveMedian,
        driveMedian / files * 1e6, windowMedian / driveMedian);
    std::printf(
        "%6d files: listed in the window %.3f s, ls -l %.3f s, ratio window/ls %.2f; "
        "resident %.0f MiB before, %.0f MiB after the listing\n",
        files, listed, Median(lsTimes), listed / Median(lsTimes), listing->Before, listing->Complete);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    UseOffscreenUnlessSet();
    TApplication application(argc, argv);
    QuietOffscreenWarnings();

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {20000, 100000};
    const int rounds = Rounds();

    std::printf("gathering from the window vs vantrel-drive, median of %d rounds\n", rounds);
    for (int files : sizes) {
        if (files <= 0 || !Measure(files, rounds))
            return 1;
    }
    return 0;
}
