#pragma once
// The last phase of a run that copied with Verify: after the flush every
// copy made is read from the medium and its hash compared with the one taken
// while it was copied.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CopyJob.h"
#include "run/CopyWorkers.h"
#include "run/RunProgress.h"
#include "run/RunReport.h"

class TReadBack {
public:
    // Reads back what a run of settings copied; readers: copies read at the
    // same time, as the copy workers; no read begins while pause is set.
    TReadBack(const TJobSettings& settings, int readers, std::shared_ptr<const std::atomic<bool>> stop,
              std::shared_ptr<const std::atomic<bool>> pause);

    // Reads copies back, the bar (meter) running over their bytes and the
    // progress text telling the check. A copy the medium gives back
    // otherwise counts as failed: it leaves the result with its bytes, and
    // with its disk and album folder where it was their last copy. Where
    // the medium kept no data after some point of the run, summary says so.
    void Run(std::vector<TCopyOrder> copies, TJobHost& host, TRunMeter& meter, TRunReport& report);

private:
    bool StopRequested() const { return m_stop->load(std::memory_order_relaxed); }

    std::string m_destination;
    bool m_albums;  // the copies lie in album folders of the disk folders
    int m_readers;
    std::shared_ptr<const std::atomic<bool>> m_stop;
    std::shared_ptr<const std::atomic<bool>> m_pause;
};
