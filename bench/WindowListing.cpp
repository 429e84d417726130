/*
 * Times how long a TForm1 takes to list a folder, sampling resident memory around it, and times a
 * separate ls process on the same folder for comparison. ListInWindow shows the form, selects the
 * folder and lets the event loop run until the expected entry count is loaded. It reads the clock
 * before calling Settle, so the wait for quiet is not part of the time.
 */
#include "WindowListing.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "MainWindow.h"
#include "ShellViews.h"

namespace {

constexpr int kTimeoutMs = 600000;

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

// Waits until none of models has changed its rows or layout for 500 ms.
bool Settle(const std::vector<QAbstractItemModel*>& models, int timeoutMs)
{
    // Each change signal restarts this clock, and the wait ends once it reaches 500 ms: with
    // changes at 200 and 600 ms, at about 1100 ms. Models that send nothing still cost the first
    // 500 ms.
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
    // The slots hold a reference to the local clock, so they must be gone before it is, on timeout
    // too.
    for (const auto& connection : connections)
        QObject::disconnect(connection);
    return settled;
}

}  // namespace

void UseOffscreenUnlessSet()
{
    // A variable that is set but empty counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void QuietOffscreenWarnings()
{
    // Call only once: a second call would store QuietOffscreen as its own predecessor, and it
    // would call itself without end.
    g_previousHandler = qInstallMessageHandler(QuietOffscreen);
}

int Rounds()
{
    // Text that is no number reads as 0 and so gives 1 round.
    return qEnvironmentVariableIsSet("ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("ROUNDS")) : 5;
}

double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The field is in kB: "VmRSS: 51200 kB" gives 50. Without such a line the result is 0.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

std::optional<double> LsSeconds(const QString& folder)
{
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // Started before the process, so launching ls counts too.
    clock.start();
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), folder});
    if (!ls.waitForFinished(kTimeoutMs) || ls.exitCode() != 0)
        return std::nullopt;
    return clock.nsecsElapsed() / 1e9;
}

std::optional<TWindowListing> ListInWindow(TForm1& form, const QString& folder, int files)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was not shown\n");
        return std::nullopt;
    }
    TWindowListing listing;
    listing.Before = ResidentMiB();
    QElapsedTimer loading;
    loading.start();
    form.SourceDirs->SelectPath(folder);
    // The count must match exactly; a folder with more entries runs into the timeout.
    if (!QTest::qWaitFor([&] { return form.SourceFiles->IsLoaded() && form.SourceFiles->EntryCount() == files; },
                         kTimeoutMs)) {
        std::fprintf(stderr, "the list did not show %d files\n", files);
        return std::nullopt;
    }
    listing.Seconds = loading.nsecsElapsed() / 1e9;
    listing.Complete = ResidentMiB();
    if (!Settle({form.SourceDirs->model(), form.SourceFiles->model()}, kTimeoutMs)) {
        std::fprintf(stderr, "the views did not settle\n");
        return std::nullopt;
    }
    listing.Settled = ResidentMiB();
    return listing;
}
