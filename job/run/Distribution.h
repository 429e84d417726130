#pragma once
// The second phase of a run: draws the candidates at random and gives each
// copy its number and name in its disk (and album) folder, opening the next
// disk folder when a draw no longer fits the room of the current one. The
// copies themselves go through the copy pipeline.

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "CopyJob.h"
#include "run/CandidatePool.h"
#include "run/CopyPipeline.h"
#include "run/Destination.h"
#include "run/Gathering.h"
#include "run/SpaceBudget.h"

class TDistribution {
public:
    // While pause is set no candidate is drawn.
    TDistribution(const TJobSettings& settings, const TDestination& destination, std::uint64_t seed,
                  const std::atomic<bool>& stop, const std::atomic<bool>& pause);

    // Draws from pool until it is empty, the run is stopped, the
    // destination is lost or the medium is full; what was not drawn stays
    // in pool.
    void Run(TCandidatePool& pool, TCopyPipeline& pipeline, TJobHost& host);

    // After the copying: counts the candidates left in pool and the copies
    // not made once the medium was full (notCopied), which keep their
    // selection: the next run, onto the next medium, draws from the whole
    // selection again. Empties pool; returns how many.
    static std::int32_t CountUnplaced(TCandidatePool& pool, std::int32_t notCopied);

private:
    void OpenFolder(const std::string& folder, const std::string& parent, TSpaceBudget& budget,
                    TCopyPipeline& pipeline);
    bool StopRequested() const { return m_stop.load(std::memory_order_relaxed); }

    const TJobSettings& m_settings;
    const TDestination& m_destination;
    const std::atomic<bool>& m_stop;
    const std::atomic<bool>& m_pause;
    std::mt19937_64 m_random;
};
