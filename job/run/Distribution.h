#pragma once
// The second phase of a run: draws the candidates at random and gives each
// copy its number and name in its disk (and album) folder, opening the next
// disk folder when a draw no longer fits the room of the current one. The
// copies themselves go through the copy pipeline.

#include <atomic>
#include <cstdint>
#include <random>

#include "CopyJob.h"
#include "run/CandidatePool.h"
#include "run/CopyPipeline.h"
#include "run/Destination.h"
#include "run/Gathering.h"
#include "run/SpaceBudget.h"

class TDistribution {
public:
    TDistribution(const TJobSettings& settings, const TDestination& destination, std::uint64_t seed,
                  const std::atomic<bool>& stop);

    // Draws from pool until it is empty, the run is stopped or the
    // destination is lost; what was not drawn stays in pool. Counts the disk
    // folders into summary.
    void Run(TCandidatePool& pool, TCopyPipeline& pipeline, TJobHost& host, TRunSummary& summary);

    // After the copying: counts the candidates left in pool (lost: because
    // the destination went), which keep their selection, and empties it.
    static void CountUnplaced(TCandidatePool& pool, bool lost, TJobHost& host, TRunSummary& summary);

private:
    void OpenFolder(const std::string& folder, const std::string& parent, TSpaceBudget& budget,
                    TCopyPipeline& pipeline);
    bool StopRequested() const { return m_stop.load(std::memory_order_relaxed); }

    const TJobSettings& m_settings;
    const TDestination& m_destination;
    const std::atomic<bool>& m_stop;
    std::mt19937_64 m_random;
};
