// Listing a large folder in the main window against `ls -l` of it, in turns.
// Each listing runs in a process of its own (this program again, with
// --list), so every round starts with a fresh window and its memory is the
// listing's alone.
//
//   vantrel_bench_listing [files]        default 100000; ROUNDS=5
//
// Prints the median seconds from selecting the folder in the source tree
// until the file list shows every file, the median of `ls -l`, their ratio,
// and the resident memory of the window before the listing, when the list
// is complete and once both views have settled (the source tree reads the
// folder too, to find its subfolders).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Application.h"
#include "MainWindow.h"
#include "ShellViews.h"

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

// The child: lists folder in a fresh window; prints seconds and memory.
int ListInWindow(const QString& folder, int files)
{
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    const double before = ResidentMiB();
    QElapsedTimer loading;
    loading.start();
    form.SourceDirs->SelectPath(folder);
    if (!QTest::qWaitFor([&] { return form.SourceFiles->IsLoaded() && form.SourceFiles->EntryCount() == files; },
                         600000)) {
        std::fprintf(stderr, "the list did not show %d files\n", files);
        return 1;
    }
    const double listed = loading.nsecsElapsed() / 1e9;
    const double complete = ResidentMiB();
    if (!Settle({form.SourceDirs->model(), form.SourceFiles->model()}, 600000)) {
        std::fprintf(stderr, "the views did not settle\n");
        return 1;
    }
    std::printf("%.6f %.1f %.1f %.1f\n", listed, before, complete, ResidentMiB());
    return 0;
}

struct TListing {
    double Seconds, Before, Complete, Settled;
};

std::optional<TListing> WindowRound(const QString& folder, int files)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--list"), folder, QString::number(files)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the listing failed: %s\n", child.readAllStandardError().constData());
        return std::nullopt;
    }
    TListing listing{};
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &listing.Seconds, &listing.Before,
                    &listing.Complete, &listing.Settled)
        != 4)
        return std::nullopt;
    return listing;
}

// `ls -l` of folder, output thrown away: what the file system costs to list
// with every entry's details, sorted by name.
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
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vantrel-bench-listing.XXXXXX"));
    if (!root.isValid() || !QDir(root.path()).mkdir(QStringLiteral("src")))
        return false;
    const QString source = root.filePath(QStringLiteral("src"));
    for (int i = 0; i < files; ++i) {
        QFile file(QStringLiteral("%1/track%2.mp3").arg(source).arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    // Once each unmeasured: the first reads the folder from the disk.
    if (!ListRound(source) || !WindowRound(source, files))
        return false;
    std::vector<double> window, ls, ratios, before, complete, settled;
    for (int r = 0; r < rounds; ++r) {
        const std::optional<TListing> w = WindowRound(source, files);
        const std::optional<double> l = ListRound(source);
        if (!w || !l)
            return false;
        window.push_back(w->Seconds);
        ls.push_back(*l);
        ratios.push_back(w->Seconds / *l);
        before.push_back(w->Before);
        complete.push_back(w->Complete);
        settled.push_back(w->Settled);
    }
    std::printf(
        "%6d files: listed in the window %.3f s, ls -l %.3f s, ratio window/ls %.2f (per round %.2f); "
        "resident %.0f MiB before, %.0f MiB when complete, %.0f MiB settled\n",
        files, Median(window), Median(ls), Median(window) / Median(ls), Median(ratios), Median(before),
        Median(complete), Median(settled));
    std::fflush(stdout);
    return true;
}

// The offscreen platform warns once per shown window; keep the output readable.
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

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    g_previousHandler = qInstallMessageHandler(QuietOffscreen);
    if (argc == 4 && QByteArray(argv[1]) == "--list")
        return ListInWindow(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = qEnvironmentVariableIsSet("ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("ROUNDS")) : 5;
    std::printf("listing in the window vs ls -l, median of %d rounds in turns\n", rounds);
    return files > 0 && Measure(files, rounds) ? 0 : 1;
}
