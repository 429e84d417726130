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
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Application.h"
#include "MessageBoxes.h"
#include "ShellViews.h"
#include "MainWindow.h"

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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

    const QString expected = QStringLiteral("%1 File(s) wieder deselektiert.").arg(files);
    if (!gathered || firstBox != expected) {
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

// Waits until none of models has changed its rows or layout for 500 ms.
bool Settle(const std::vector<QAbstractItemModel*>& models, int timeoutMs)
{
    QElapsedTimer quiet;
    quiet.start();
    std::vector<QMetaObject::Connection> connections;
    for (QAbstractItemModel* model : models) {
        const auto changed = [&quiet] { quiet.restart(); };
        connections.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, changed));
        connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, changed));
        connections.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged, changed));
    }
    const bool settled = QTest::qWaitFor([&] { return quiet.elapsed() >= 500; }, timeoutMs);
    for (const auto& connection : connections)
        QObject::disconnect(connection);
    return settled;
}

// Resident memory of this process in MiB.
double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

// `ls -l` of folder, output thrown away: what the file system costs to list
// with every entry's details.
std::optional<double> ListRound(const QString& folder)
{
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), folder});
    if (!ls.waitForFinished(600000) || ls.exitCode() != 0)
        return std::nullopt;
    return clock.nsecsElapsed() / 1e9;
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
        const std::optional<double> l = ListRound(source);
        if (!l)
            return false;
        lsTimes.push_back(*l);
    }

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    const double memoryBefore = ResidentMiB();
    QElapsedTimer loading;
    loading.start();
    form.SourceDirs->SelectPath(source);
    if (!QTest::qWaitFor([&] { return form.SourceFiles->IsLoaded() && form.SourceFiles->EntryCount() == files; },
                         600000)) {
        std::fprintf(stderr, "the list did not show %d files\n", files);
        return false;
    }
    const double listed = loading.nsecsElapsed() / 1e9;
    const double memoryAfter = ResidentMiB();
    // The source tree reads the same folder to find its subfolders, on the
    // file-system model's thread; while it sorts 20,000 entries after each
    // batch it reads, the UI thread is busy with it. Gathering is measured
    // once both views have settled, as when a user selects and presses Copy
    // a moment later: no change to either model for half a second.
    if (!Settle({form.SourceDirs->model(), form.SourceFiles->model()}, 600000)) {
        std::fprintf(stderr, "the views did not settle\n");
        return false;
    }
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
        files, listed, Median(lsTimes), listed / Median(lsTimes), memoryBefore, memoryAfter);
    std::fflush(stdout);
    return true;
}

}  // namespace

// The offscreen platform warns once per shown window; keep the table readable.
QtMessageHandler g_previousHandler = nullptr;

void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    g_previousHandler = qInstallMessageHandler(QuietOffscreen);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {20000, 100000};
    const int rounds = qEnvironmentVariableIsSet("ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("ROUNDS")) : 5;

    std::printf("gathering from the window vs vantrel-drive, median of %d rounds\n", rounds);
    for (int files : sizes) {
        if (files <= 0 || !Measure(files, rounds))
            return 1;
    }
    return 0;
}
