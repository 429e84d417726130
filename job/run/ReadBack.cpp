#include "run/ReadBack.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>

#include "system/MediumRead.h"
#include "system/Paths.h"
#include "threads/Pause.h"

TReadBack::TReadBack(const TJobSettings& settings, int readers, std::shared_ptr<const std::atomic<bool>> stop,
                     std::shared_ptr<const std::atomic<bool>> pause)
    : m_destination(settings.DestinationPath),
      m_albums(settings.MakeAlbums),
      m_readers(readers),
      m_stop(std::move(stop)),
      m_pause(std::move(pause))
{}

void TReadBack::Run(std::vector<TCopyOrder> copies, TJobHost& host, TRunMeter& meter, TRunReport& report)
{
    TRunSummary& summary = report.Summary();
    host.ShowStatus(TJobText::Words("Prüfe die Kopien"));
    host.ShowPhase(TRunPhase::Checking);
    host.RepaintWindow();
    std::int64_t total = 0;
    for (const TCopyOrder& copy : copies)
        total += copy.Bytes;
    const auto filesAll = static_cast<std::int32_t>(copies.size());
    std::int32_t filesDone = 0;
    std::int64_t finished = 0;  // bytes of the copies taken back
    const auto start = std::chrono::steady_clock::now();
    TTimeLeft timeLeft;
    // The time left is the reading's own, at the rate the medium gives the
    // copies back.
    const auto show = [&] {
        meter.ReadBack(finished, total);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        host.ShowProgressText(
            CheckText(filesDone, filesAll, finished, total, timeLeft.Update(elapsed, finished, total)), {});
    };
    show();
    summary.ComparedWithCache = PrepareReadBack(m_destination) == TReadBackSource::SystemCache && !copies.empty();

    // Read by the copy workers, as many at a time as copied: a medium that
    // serves several reads at once is read back that much sooner.
    TCopyWorkers readers(
        m_readers,
        [pause = m_pause, stop = m_stop](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
            WaitWhilePaused(*pause, *stop);
            std::uint64_t hash = 0;
            std::int64_t bytes = 0;
            TFsResult result = ReadBackHash(order.Target, proceed, hash, bytes);
            if (result.ok && (bytes != order.Bytes || hash != order.ContentHash)) {
                result = TFsResult::Failed(TFsError::Other, TJobText::Words("Inhalt auf dem Medium weicht ab"));
            }
            return result;
        },
        // The bar moves as each copy is taken back, in order, as the copying
        // steps it: the same with any number of readers.
        nullptr, m_stop);

    // The copies of each disk and album folder: a copy that fails leaves the
    // result with its bytes, and with the folders it was the last copy of.
    const auto foldersOf = [this](const std::string& target) {
        const std::string folder = FolderOf(target);
        return m_albums ? std::pair{FolderOf(folder), folder} : std::pair{folder, std::string()};
    };
    std::unordered_map<std::string, std::int32_t> inFolder;
    for (const TCopyOrder& copy : copies) {
        const auto [disk, album] = foldersOf(copy.Target);
        ++inFolder[disk];
        if (!album.empty())
            ++inFolder[album];
    }
    std::vector<TVerifiedCopy> seen;
    seen.reserve(copies.size());
    const auto takeBack = [&](TCopyWorkers::TDone done) {
        const TFsResult& result = done.Outcome;
        if (result.kind == TFsError::Stopped)
            return;
        finished += done.Order.Bytes;
        ++filesDone;
        show();
        seen.push_back(TVerifiedCopy{done.Order.Bytes, !result.ok});
        if (result.ok)
            return;
        --summary.Copied;
        summary.BytesCopied -= done.Order.Bytes;
        // Disks and albums count the folders that hold a copy.
        const auto [disk, album] = foldersOf(done.Order.Target);
        if (--inFolder[disk] == 0)
            --summary.Disks;
        if (!album.empty() && --inFolder[album] == 0)
            --summary.Albums;
        ++summary.Failed;
        ++summary.Differing;
        report.NoteFailure(done.Order.Target, result.Reason());
    };
    for (const TCopyOrder& copy : copies) {
        if (StopRequested())
            break;
        if (readers.Full()) {
            readers.WaitForRoom();
            while (readers.OldestDone())
                takeBack(readers.TakeOldest());
        }
        readers.Hand(copy);
        while (readers.OldestDone())
            takeBack(readers.TakeOldest());
    }
    while (readers.Pending())
        takeBack(readers.TakeOldest());
    if (StopRequested())
        return;
    if (const auto lost = DataLostAfter(seen, readers.Count() - 1))
        summary.DataLostAfter = *lost;
}
