#include "CopyJob.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "run/CopyPipeline.h"
#include "run/Destination.h"
#include "run/Distribution.h"
#include "run/Gathering.h"
#include "run/ReadBack.h"
#include "run/RunChecks.h"
#include "run/RunReport.h"
#include "system/Volume.h"
#include "system/Flush.h"
#include "system/SourceWalk.h"

namespace {

std::uint64_t ClockSeed()
{
    return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// Why settings out of their ranges are refused; empty when they are not.
// Checked at the door: the medium table is read by index, and the album
// count divides.
std::string SettingsRefusal(const TJobSettings& settings)
{
    if (settings.MediumIndex < 0 || settings.MediumIndex >= kMediumCount)
        return "Ungültiges Medium: " + std::to_string(settings.MediumIndex);
    if (settings.MakeAlbums && (settings.TracksPerAlbum < 5 || settings.TracksPerAlbum > 50))
        return "Ungültige Anzahl Tracks pro Album: " + std::to_string(settings.TracksPerAlbum) + " (5 bis 50)";
    return {};
}

// A run that ends before it copies: the warning, Copy back, and why.
void EndEarly(TJobHost& host, const std::string& warning, const std::string& status)
{
    host.ShowWarning(warning);
    host.EnableCopy(true);
    host.ShowStatus(status);
    host.ShowPhase(TRunPhase::Done);
    host.RepaintWindow();
}

}  // namespace

void TJobSources::OrderNames(std::vector<std::string>& names) const
{
    NaturalOrder(names);
}

void TCopyJob::Run(const TJobSettings& settings, const TJobSources& sources, TJobHost& host)
{
    m_lastError.clear();
    try {
        RunSteps(settings, sources, host);
        return;
    } catch (const std::exception& error) {
        m_lastError = error.what();
    } catch (...) {
        m_lastError = "Unbekannter Fehler";
    }
    // The run is over, and its phases have left nothing behind: give Copy
    // back, if the host still answers.
    try {
        host.ShowStatus("Abgebrochen");
        host.ShowPhase(TRunPhase::Done);
        host.EnableCopy(true);
    } catch (...) {}
}

void TCopyJob::RunSteps(const TJobSettings& settings, const TJobSources& sources, TJobHost& host)
{
    m_summary = {};
    host.EnableCopy(false);
    host.ShowStatus("Init");
    host.ShowPhase(TRunPhase::Init);
    host.SetProgressPosition(0);
    if (const std::string refusal = SettingsRefusal(settings); !refusal.empty()) {
        m_summary.Refused = true;
        EndEarly(host, refusal, "Ungültige Einstellungen");
        return;
    }
    TDestination destination;
    if (const std::string unusable = OpenDestination(settings, destination); !unusable.empty()) {
        m_summary.Refused = true;
        EndEarly(host, unusable, "Kein Zielordner");
        return;
    }

    TGathered gathered = TGathering(settings, destination, sources, host, *m_stopRequested).Run();
    m_summary.Deselected = gathered.Deselected;
    if (StopRequested()) {
        EndStopped({}, host);
        return;
    }
    if (gathered.Deselected > 0) {
        std::string text = std::to_string(gathered.Deselected) + " File(s) wieder deselektiert.";
        if (!gathered.FirstUnreadable.empty())
            text += "\nOrdner nicht lesbar: " + gathered.FirstUnreadable;
        host.ShowInformation(text);
    }
    if (gathered.Pool.Count() == 0) {
        EndEarly(host, "Zumindest ein File auswählen!", "Kein File ausgewählt");
        return;
    }
    if (!DestinationConfirmed(settings, host))
        return;

    host.SetProgressPosition(0);
    host.ShowStatus("Init Filecopy");
    host.ShowPhase(TRunPhase::Copying);
    host.RepaintWindow();
    TDistribution distribution(settings, destination, m_fixedSeed ? *m_fixedSeed : ClockSeed(), *m_stopRequested);
    TCandidatePool& pool = gathered.Pool;
    host.SetProgressMax(pool.Count());
    const std::int64_t bytesAll = FillsFreeSpace(settings)
        ? std::min(gathered.PoolBytes, std::max<std::int64_t>(destination.FreeSpace.FreeBytes, 0))
        : gathered.PoolBytes;
    TFileSystemFlush flush(*destination.Folder);
    TWriteBehind writeBehind(*destination.Folder);
    TRunReport report(m_summary);
    TCopyPipeline pipeline(settings, destination,
                           {std::move(gathered.SourceFiles), std::move(gathered.SourceKeys),
                            std::move(gathered.FolderCopies), pool.Count(), bytesAll},
                           host, report, CopyWorkers(), m_chunkObserver, m_stopRequested);
    // The staging folder takes a cluster of the free space.
    if (pipeline.Stages() && FillsFreeSpace(settings))
        destination.FreeSpace = FreeSpaceOf(settings.DestinationPath);
    distribution.Run(pool, pipeline, host, m_summary);
    pipeline.Finish();

    if (StopRequested()) {
        EndStopped({pipeline.NewFolders().begin(), pipeline.NewFolders().end()}, host);
        return;
    }
    // Copies handed out before the medium went were written where the run
    // holds it; the user still learns that it went.
    TRunReport::TEnd end;
    end.Lost = pipeline.DestinationLost();
    end.LostReason = pipeline.LostReason();
    end.NotCopied = end.Lost ? pool.Count() : 0;
    TDistribution::DeselectUnplaced(pool, pipeline.FolderCopies(), end.Lost, host, m_summary);
    // Until the file system has written the copies, pulling the medium loses
    // them; "Fertig" says it may be pulled.
    host.ShowStatus("Schreibe auf das Medium");
    host.ShowPhase(TRunPhase::Flushing);
    host.RepaintWindow();
    writeBehind.Finish();
    end.Flushed = flush.Flush();
    m_summary.FlushFailed = !end.Flushed.ok;
    // Also after a failed flush: the read-back names the copies it cost.
    // A destination that went away cannot be read back by its path.
    std::vector<TCopyOrder> made = pipeline.TakeMadeCopies();
    if (settings.Verify && !made.empty() && !end.Lost) {
        TReadBack(settings.DestinationPath, CopyWorkers(), m_stopRequested).Run(std::move(made), host, report);
        if (StopRequested()) {
            EndStopped({pipeline.NewFolders().begin(), pipeline.NewFolders().end()}, host);
            return;
        }
    }
    report.Show(host, settings, end);
}

bool TCopyJob::DestinationConfirmed(const TJobSettings& settings, TJobHost& host)
{
    // Asked before anything is written: a medium larger than the room left
    // fills the destination and then fails copy after copy, and copies
    // numbered from 001 beside earlier ones mix two runs.
    const std::string& dest = settings.DestinationPath;
    if (!FillsFreeSpace(settings)) {
        const std::int64_t capacity = MediumCapacity(settings.MediumIndex);
        const std::int64_t freeBytes = FreeSpaceOf(dest).FreeBytes;
        if (freeBytes >= 0 && capacity > freeBytes && !Confirmed(CapacityQuestion(freeBytes, capacity), host))
            return false;
    }
    const std::int64_t earlierFiles = FilesInDiskFolders(dest);
    return earlierFiles == 0 || Confirmed(DiskFoldersQuestion(earlierFiles), host);
}

bool TCopyJob::Confirmed(const std::string& question, TJobHost& host)
{
    const bool yes = host.AskConfirmation(question);
    if (yes && !StopRequested())
        return true;
    m_summary.Stopped = StopRequested();
    m_summary.Declined = !m_summary.Stopped;
    host.ShowStatus("Abgebrochen");
    host.ShowPhase(TRunPhase::Done);
    host.EnableCopy(true);
    host.RepaintWindow();
    return false;
}

void TCopyJob::EndStopped(std::vector<std::string> newFolders, TJobHost& host)
{
    m_summary.Stopped = true;
    // The copies in progress have removed themselves; a disk or album folder
    // this run made and left empty would look like a disk that holds nothing.
    // Albums first: they lie in the disk folders.
    std::sort(newFolders.begin(), newFolders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const auto& folder : newFolders)
        RemoveFolderIfEmpty(folder);
    host.ShowStatus("Abgebrochen");
    host.ShowPhase(TRunPhase::Done);
    host.EnableCopy(true);
}

int TCopyJob::AutomaticCopyWorkers()
{
    // Small files cost the kernel more than their bytes: a copy per core,
    // and two more, so one copy's waits (a FUSE driver, a slow stick)
    // overlap with another's work. On two busy cores four workers took
    // 0.65 and two 0.72 of the time of one, 20,000 files of 4 KiB to tmpfs.
    const auto cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores + 2, 2, 6);
}
