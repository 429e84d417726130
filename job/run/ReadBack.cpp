// The read-back at the end of a run: every copy made is read from the medium
// and its hash compared with the one taken while it was copied.

#include <algorithm>
#include <cstdio>

#include "CopyJob.h"
#include "system/MediumRead.h"

std::string MediumHoldsLessLine(std::int64_t bytes)
{
    // In the units of the medium list, with a decimal comma.
    constexpr double kMega = 1024.0 * 1024.0;
    char amount[32];
    if (static_cast<double>(bytes) < 1024 * kMega)
        std::snprintf(amount, sizeof amount, "%.1f MB", static_cast<double>(bytes) / kMega);
    else
        std::snprintf(amount, sizeof amount, "%.1f GB", static_cast<double>(bytes) / (1024 * kMega));
    std::string text = amount;
    std::replace(text.begin(), text.end(), '.', ',');
    return "Das Medium fasst vermutlich weniger, als es angibt: nach etwa " + text
        + " dieses Laufs hat es keine Daten mehr behalten.";
}

void TCopyJob::VerifyCopies()
{
    TJobHost& host = *m_host;
    host.ShowStatus("Prüfe die Kopien");
    host.ShowPhase(TRunPhase::Checking);
    host.RepaintWindow();
    // The bar runs over the bytes, in a thousand steps at most: a host call
    // for every chunk would cost more than the reading on a fast medium.
    constexpr std::int32_t kSteps = 1000;
    std::int64_t total = 0;
    for (const TCopyOrder& copy : m_madeCopies)
        total += copy.Bytes;
    host.SetProgressMax(kSteps);
    host.SetProgressPosition(0);
    PrepareReadBack(m_settings->DestinationPath);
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
    const int count = m_copyWorkers > 0 ? m_copyWorkers : AutomaticCopyWorkers();
    TCopyWorkers readers(
        count,
        [](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
            std::uint64_t hash = 0;
            std::int64_t bytes = 0;
            TFsResult result = ReadBackHash(order.Target, proceed, hash, bytes);
            if (result.ok && (bytes != order.Bytes || hash != order.ContentHash)) {
                result.ok = false;
                result.error = "Inhalt auf dem Medium weicht ab";
            }
            return result;
        },
        // The bar moves as each copy is taken back, in order, as the copying
        // steps it: the same with any number of readers.
        nullptr, m_stopRequested);

    std::vector<TVerifiedCopy> seen;
    seen.reserve(m_madeCopies.size());
    const auto takeBack = [&](TCopyWorkers::TDone done) {
        const TFsResult& result = done.Outcome;
        if (result.stopped)
            return;
        finished += done.Order.Bytes;
        show(finished);
        seen.push_back(TVerifiedCopy{done.Order.Bytes, !result.ok});
        if (result.ok)
            return;
        --m_summary.Copied;
        ++m_summary.Failed;
        ++m_summary.Differing;
        NoteFailure(done.Order.Target, result.error);
    };
    for (const TCopyOrder& copy : m_madeCopies) {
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
    m_madeCopies.clear();
    if (StopRequested())
        return;
    if (const auto lost = DataLostAfter(seen, readers.Count() - 1))
        m_summary.DataLostAfter = *lost;
}
