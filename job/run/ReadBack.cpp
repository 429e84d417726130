#include "run/ReadBack.h"

#include <algorithm>
#include <utility>

#include "system/MediumRead.h"

TReadBack::TReadBack(const std::string& destination, int readers, std::shared_ptr<const std::atomic<bool>> stop)
    : m_destination(destination),
      m_readers(readers),
      m_stop(std::move(stop))
{}

void TReadBack::Run(std::vector<TCopyOrder> copies, TJobHost& host, TRunReport& report)
{
    TRunSummary& summary = report.Summary();
    host.ShowStatus("Prüfe die Kopien");
    host.ShowPhase(TRunPhase::Checking);
    host.RepaintWindow();
    // The bar runs over the bytes, in a thousand steps at most: a host call
    // for every chunk would cost more than the reading on a fast medium.
    constexpr std::int32_t kSteps = 1000;
    std::int64_t total = 0;
    for (const TCopyOrder& copy : copies)
        total += copy.Bytes;
    host.SetProgressMax(kSteps);
    host.SetProgressPosition(0);
    PrepareReadBack(m_destination);
    std::int32_t shown = 0;
    const auto show = [&](std::int64_t bytes) {
        const auto step = static_cast<std::int32_t>(std::min<std::int64_t>(bytes * kSteps / total, kSteps));
        if (step != shown) {
            shown = step;
            host.SetProgressPosition(step);
        }
    };
    std::int64_t finished = 0;  // bytes of the copies taken back

    // Read by the copy workers, as many at a time as copied: a medium that
    // serves several reads at once is read back that much sooner.
    TCopyWorkers readers(
        m_readers,
        [](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
            std::uint64_t hash = 0;
            std::int64_t bytes = 0;
            TFsResult result = ReadBackHash(order.Target, proceed, hash, bytes);
            if (result.ok && (bytes != order.Bytes || hash != order.ContentHash)) {
                result = TFsResult::Failed(TFsError::Other, "Inhalt auf dem Medium weicht ab");
            }
            return result;
        },
        // The bar moves as each copy is taken back, in order, as the copying
        // steps it: the same with any number of readers.
        nullptr, m_stop);

    std::vector<TVerifiedCopy> seen;
    seen.reserve(copies.size());
    const auto takeBack = [&](TCopyWorkers::TDone done) {
        const TFsResult& result = done.Outcome;
        if (result.kind == TFsError::Stopped)
            return;
        finished += done.Order.Bytes;
        show(finished);
        seen.push_back(TVerifiedCopy{done.Order.Bytes, !result.ok});
        if (result.ok)
            return;
        --summary.Copied;
        ++summary.Failed;
        ++summary.Differing;
        report.NoteFailure(done.Order.Target, result.error);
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
