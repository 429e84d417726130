#include "run/Distribution.h"

#include "run/Names.h"
#include "system/Paths.h"
#include "threads/Pause.h"

TDistribution::TDistribution(const TJobSettings& settings, const TDestination& destination, std::uint64_t seed,
                             const std::atomic<bool>& stop, const std::atomic<bool>& pause)
    : m_settings(settings),
      m_destination(destination),
      m_stop(stop),
      m_pause(pause),
      m_random(seed)
{}

void TDistribution::OpenFolder(const std::string& folder, const std::string& parent, TSpaceBudget& budget,
                               TCopyPipeline& pipeline)
{
    budget.OpenFolder(folder, parent);
    pipeline.OpenFolder(folder, parent);
}

void TDistribution::Run(TCandidatePool& pool, TCopyPipeline& pipeline, TJobHost& host)
{
    const TJobSettings& settings = m_settings;
    std::int32_t diskNo = 1;
    while (pool.Count() > 0 && !StopRequested() && !pipeline.DestinationLost()) {
        // What a disk folder got is counted before the next one is shown.
        pipeline.EndDisk();
        if (pipeline.MediumFull())
            break;
        WaitWhilePaused(m_pause, m_stop);
        std::int32_t fileNo = 1;
        std::int32_t albumNo = 1;
        std::int32_t tracksInAlbum = 1;
        TSpaceBudget budget = DiskBudget(settings, m_destination.FreeSpace);
        const std::string diskFolder = DiskFolder(settings.DestinationPath, diskNo);
        host.ShowStatus(TJobText::Words("Kopiere Files Disk %1", {TJobText::Number(diskNo)}));
        host.RepaintWindow();
        ++diskNo;
        OpenFolder(diskFolder, settings.DestinationPath, budget, pipeline);
        if (settings.MakeAlbums)
            OpenFolder(AlbumFolder(diskFolder, albumNo), diskFolder, budget, pipeline);

        while (pool.Count() > 0 && !StopRequested() && !pipeline.DestinationLost(false) && !pipeline.MediumFull()) {
            WaitWhilePaused(m_pause, m_stop);
            if (StopRequested())
                break;
            std::uniform_int_distribution<std::int32_t> pick(0, pool.Count() - 1);
            const std::int32_t index = pick(m_random);
            const TCandidate& candidate = pool.At(index);
            const std::string copyFolder = settings.MakeAlbums ? AlbumFolder(diskFolder, albumNo) : diskFolder;
            const std::string number = NumberPrefix(fileNo);
            const std::string copyName =
                MediumSafeName(number + FileNameOf(candidate.Path), m_destination.Names, number.size());
            if (settings.MakeAlbums) {
                // Counted for every draw, the one that does not fit included,
                // so that draw may still open an album folder that stays empty.
                ++tracksInAlbum;
                if (tracksInAlbum % settings.TracksPerAlbum == 1 && pool.Count() > 1) {
                    ++albumNo;
                    tracksInAlbum = 1;
                    OpenFolder(AlbumFolder(diskFolder, albumNo), diskFolder, budget, pipeline);
                }
            }
            // The first candidate that does not fit ends the disk folder, even
            // when smaller ones left would still fit.
            if (!budget.Take(candidate.Bytes, copyFolder, copyName))
                break;
            // A copy that fails still uses up its number and leaves the pool.
            pipeline.Copy(candidate, copyFolder, copyName);
            pool.Delete(index);
            ++fileNo;
        }
        // The free space of the destination is one disk folder.
        if (FillsFreeSpace(settings))
            break;
    }
}

std::int32_t TDistribution::CountUnplaced(TCandidatePool& pool, std::int32_t notCopied)
{
    const std::int32_t left = pool.Count();
    pool.Clear();
    return left + notCopied;
}
