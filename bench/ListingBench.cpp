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
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Application.h"
#include "MainWindow.h"
#include "Median.h"
#include "WindowListing.h"

namespace {

// The child: lists folder in a fresh window; prints seconds and memory.
int ListInFreshWindow(const QString& folder, int files)
{
    TForm1 form;
    const std::optional<TWindowListing> listing = ListInWindow(form, folder, files);
    if (!listing)
        return 1;
    std::printf("%.6f %.1f %.1f %.1f\n", listing->Seconds, listing->Before, listing->Complete, listing->Settled);
    return 0;
}

std::optional<TWindowListing> WindowRound(const QString& folder, int files)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--list"), folder, QString::number(files)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the listing failed: %s\n", child.readAllStandardError().constData());
        return std::nullopt;
    }
    TWindowListing listing;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &listing.Seconds, &listing.Before,
                    &listing.Complete, &listing.Settled)
        != 4)
        return std::nullopt;
    return listing;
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
    if (!LsSeconds(source) || !WindowRound(source, files))
        return false;
    std::vector<double> window, ls, ratios, before, complete, settled;
    for (int r = 0; r < rounds; ++r) {
        const std::optional<TWindowListing> w = WindowRound(source, files);
        const std::optional<double> l = LsSeconds(source);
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

}  // namespace

int main(int argc, char* argv[])
{
    UseOffscreenUnlessSet();
    TApplication application(argc, argv);
    QuietOffscreenWarnings();
    if (argc == 4 && QByteArray(argv[1]) == "--list")
        return ListInFreshWindow(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = Rounds();
    std::printf("listing in the window vs ls -l, median of %d rounds in turns\n", rounds);
    return files > 0 && Measure(files, rounds) ? 0 : 1;
}
