#include "CopyJob.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "run/CopyPipeline.h"
#include "run/Destination.h"
#include "run/Distribution.h"
#include "run/Gathering.h"
#include "run/ReadBack.h"
#include "run/RunChecks.h"
#include "run/RunProgress.h"
#include "run/RunReport.h"
#include "system/Volume.h"
#include "system/Flush.h"
#include "system/SourceWalk.h"
#include "threads/Cores.h"

namespace {

std::uint64_t ClockSeed()
{
    return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// Why settings out of their ranges are refused; empty when they are not.
// Checked at the door: the medium table is read by index, and the album
// count divides.
TJobText SettingsRefusal(const TJobSettings& settings)
{
    if (settings.MediumIndex < 0 || settings.MediumIndex >= kMediumCount)
        return TJobText::Words("Ungültiges Medium: %1", {TJobText::Number(settings.MediumIndex)});
    if (settings.MakeAlbums && (settings.TracksPerAlbum < 5 || settings.TracksPerAlbum > 50))
        return TJobText::Words("Ungültige Anzahl Tracks pro Album: %1 (5 bis 50)",
                               {TJobText::Number(settings.TracksPerAlbum)});
    return {};
}

// A run that ends before it copies: the warning, Copy back, and why.
void EndEarly(TJobHost& host, const TJobText& warning, const TJobText& status)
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
        m_lastError = TJobText::Words("Unbekannter Fehler").Text();
    }
    // The run is over, and its phases have left nothing behind: give Copy
    // back, if the host still answers.
    try {
        host.ShowStatus(TJobText::Words("Abgebrochen"));
        host.ShowPhase(TRunPhase::Done);
        host.EnableCopy(true);
    } catch (...) {}
}

void TCopyJob::RunSteps(const TJobSettings& settings, const TJobSources& sources, TJobHost& host)
{
    m_summary = {};
    host.EnableCopy(false);
    host.ShowStatus(TJobText::Words("Init"));
    host.ShowPhase(TRunPhase::Init);
    host.SetProgressPosition(0);
    if (const TJobText refusal = SettingsRefusal(settings); !refusal.Empty()) {
        m_summary.Refused = true;
        EndEarly(host, refusal, TJobText::Words("Ungültige Einstellungen"));
        return;
    }
    TDestination destination;
    if (const TRefusal unusable = OpenDestination(settings, destination); !unusable.Warning.Empty()) {
        m_summary.Refused = true;
        EndEarly(host, unusable.Warning, unusable.Status);
        return;
    }

    const TEarlierCopies earlier = FindEarlierCopies(*destination.Folder, destination.FreeSpace.Unit);
    destination.ReplaceableBytes = earlier.Bytes;
    TRunMeter meter(host);
    TGathered gathered =
        TGathering(settings, destination, sources, host, meter, *m_stopRequested, *m_pauseRequested).Run();
    m_summary.Deselected = gathered.Deselected;
    m_summary.NotMusic = gathered.NotMusic;
    if (StopRequested()) {
        EndStopped({}, false, host);
        return;
    }
    // Told at the end, with the result: the run goes on without a click.
    const TJobText deselected = gathered.Deselected > 0 ? DeselectionText(gathered) : TJobText();
    if (gathered.Pool.Count() == 0) {
        meter.Finished();
        if (!deselected.Empty())
            host.ShowInformation(deselected);
        // Folders of covers and playlists alone give nothing to copy; say why.
        TJobText warning = TJobText::Words("Zumindest ein File auswählen!");
        if (gathered.NotMusic > 0)
            warning += TJobText::Verbatim("\n")
                + TJobText::Words("%1 (aus Ordnern nur Musik-Files).", {NotMusicText(gathered.NotMusic)});
        EndEarly(host, warning, TJobText::Words("Kein File ausgewählt"));
        return;
    }
    if (!DestinationConfirmed(settings, earlier, destination, host))
        return;

    host.ShowStatus(TJobText::Words("Init Filecopy"));
    host.ShowPhase(TRunPhase::Copying);
    host.RepaintWindow();
    TDistribution distribution(settings, destination, m_fixedSeed ? *m_fixedSeed : ClockSeed(), *m_stopRequested,
                               *m_pauseRequested);
    TCandidatePool& pool = gathered.Pool;
    const std::int64_t bytesAll = FillsFreeSpace(settings)
        ? std::min(gathered.PoolBytes, std::max<std::int64_t>(destination.FreeSpace.FreeBytes, 0))
        : gathered.PoolBytes;
    meter.Plan(bytesAll, settings.Verify);
    TFileSystemFlush flush(*destination.Folder);
    TWriteBehind writeBehind(*destination.Folder);
    TRunReport report(m_summary);
    TCopyPipeline pipeline(settings, destination,
                           {std::move(gathered.SourceFiles), std::move(gathered.SourceKeys), pool.Count(), bytesAll},
                           host, report, meter, *m_steps, flush, CopyWorkers(), m_chunkObserver, m_stopRequested,
                           m_pauseRequested);
    // The staging folder takes a cluster of the free space, and more while
    // copies wait in it for their names.
    if (pipeline.Stages() && FillsFreeSpace(settings)) {
        destination.FreeSpace = FreeSpaceOf(settings.DestinationPath);
        if (destination.FreeSpace.FreeBytes >= 0)
            destination.FreeSpace.FreeBytes = std::max<std::int64_t>(
                destination.FreeSpace.FreeBytes - pipeline.StagingRoom(destination.FreeSpace), 0);
    }
    distribution.Run(pool, pipeline, host);
    pipeline.Finish();

    if (StopRequested()) {
        pipeline.NameStagedCopies();
        EndStopped({pipeline.NewFolders().begin(), pipeline.NewFolders().end()}, true, host);
        return;
    }
    // Copies handed out before the medium went were written where the run
    // holds it; the user still learns that it went.
    TRunReport::TEnd end;
    end.Lost = pipeline.DestinationLost();
    end.LostReason = pipeline.LostReason();
    end.Full = !end.Lost && pipeline.MediumFull();
    end.FullReason = pipeline.FullReason();
    // What was not copied stays selected: the next run, onto the next
    // medium, draws from the whole selection again.
    const std::int32_t unplaced = TDistribution::CountUnplaced(pool, pipeline.NotCopied());
    m_summary.Unplaced += unplaced;
    m_summary.DestinationLost = end.Lost;
    m_summary.MediumFull = end.Full;
    if (end.Lost || end.Full)
        end.NotCopied = unplaced;
    else
        end.NotFitting = unplaced;
    // Until the file system has written the copies, pulling the medium loses
    // them; "Fertig" says it may be pulled.
    host.ShowStatus(TJobText::Words("Schreibe auf das Medium"));
    host.ShowPhase(TRunPhase::Flushing);
    host.RepaintWindow();
    writeBehind.Finish();
    pipeline.NameStagedCopies();
    end.Flushed = flush.Flush();
    if (!pipeline.FlushFailure().ok)
        end.Flushed = pipeline.FlushFailure();
    m_summary.FlushFailed = !end.Flushed.ok;
    meter.Flushed();
    // Also after a failed flush: the read-back names the copies it cost.
    // A destination that went away cannot be read back by its path.
    std::vector<TCopyOrder> made = pipeline.TakeMadeCopies();
    if (settings.Verify && !made.empty() && !end.Lost) {
        TReadBack(settings, CopyWorkers(), m_stopRequested, m_pauseRequested).Run(std::move(made), host, meter, report);
        if (StopRequested()) {
            EndStopped({pipeline.NewFolders().begin(), pipeline.NewFolders().end()}, true, host);
            return;
        }
    }
    meter.Finished();
    report.Show(host, settings, end, deselected);
}

bool TCopyJob::DestinationConfirmed(const TJobSettings& settings, const TEarlierCopies& earlier,
                                    TDestination& destination, TJobHost& host)
{
    // Asked before anything is written: copies numbered from 001 beside
    // earlier ones mix two runs, and a medium larger than the room left
    // fills the destination and then fails copy after copy. The room counts
    // what Ersetzen frees.
    TRefillAnswer refill = TRefillAnswer::Add;
    if (earlier.Files > 0) {
        refill = host.AskReplaceOrAdd(DiskFoldersQuestion(earlier.Files, earlier.Copies));
        if (refill == TRefillAnswer::Stop || StopRequested()) {
            EndDeclined(host);
            return false;
        }
    }
    const std::string& dest = settings.DestinationPath;
    if (!FillsFreeSpace(settings)) {
        const std::int64_t capacity = MediumCapacity(settings.MediumIndex);
        std::int64_t freeBytes = FreeSpaceOf(dest).FreeBytes;
        if (freeBytes >= 0 && refill == TRefillAnswer::Replace)
            freeBytes += earlier.Bytes;
        if (freeBytes >= 0 && capacity > freeBytes && !Confirmed(CapacityQuestion(freeBytes, capacity), host))
            return false;
    }
    return refill != TRefillAnswer::Replace || EarlierCopiesRemoved(settings, destination, host);
}

bool TCopyJob::EarlierCopiesRemoved(const TJobSettings& settings, TDestination& destination, TJobHost& host)
{
    host.ShowStatus(TJobText::Words("Lösche Kopien früherer Läufe"));
    host.RepaintWindow();
    // On FAT and exFAT the copies are set aside first: their names leave
    // the medium before their room is freed, so a pull never leaves an old
    // name on freed room, nor on a new copy's data.
    TFsResult why;
    TFolderRef aside = destination.OneWriter ? TFolderHandle::CreateStaging(destination.Folder, why) : nullptr;
    TRemoval removal = RemoveEarlierCopies(*destination.Folder, *m_stopRequested, aside);
    m_summary.Replaced = removal.Removed;
    if (StopRequested()) {
        EndStopped({}, false, host);
        return false;
    }
    if (!removal.Failed.empty()) {
        // Half of the old set and the new one would mix two runs again.
        m_summary.ReplaceFailed = true;
        EndEarly(host,
                 TJobText::Words("Kopien früherer Läufe nicht gelöscht, nichts kopiert:\n%1",
                                 {TJobText::Verbatim(removal.Failed)}),
                 TJobText::Words("Nicht ersetzt"));
        return false;
    }
    // On the medium before the copies take the room it freed.
    TFileSystemFlush flush(*destination.Folder);
    TFsResult flushed = flush.Flush();
    if (flushed.ok && !removal.SetAside.empty()) {
        removal.SetAside.clear();
        aside.reset();  // the folder goes with the last copy in it
        flushed = flush.Flush();
    }
    if (!flushed.ok) {
        m_summary.ReplaceFailed = true;
        EndEarly(host,
                 TJobText::Words("Kopien früherer Läufe nicht gelöscht, nichts kopiert:\n%1",
                                 {TJobText::Verbatim(settings.DestinationPath + ": " + flushed.error)}),
                 TJobText::Words("Nicht ersetzt"));
        return false;
    }
    // Measured after the removal: the space it freed is filled too.
    if (FillsFreeSpace(settings))
        destination.FreeSpace = FreeSpaceOf(settings.DestinationPath);
    return true;
}

bool TCopyJob::Confirmed(const TJobText& question, TJobHost& host)
{
    if (host.AskConfirmation(question) && !StopRequested())
        return true;
    EndDeclined(host);
    return false;
}

void TCopyJob::EndDeclined(TJobHost& host)
{
    m_summary.Stopped = StopRequested();
    m_summary.Declined = !m_summary.Stopped;
    host.ShowStatus(TJobText::Words("Abgebrochen"));
    host.ShowPhase(TRunPhase::Done);
    host.EnableCopy(true);
    host.RepaintWindow();
}

void TCopyJob::EndStopped(std::vector<std::string> newFolders, bool copied, TJobHost& host)
{
    m_summary.Stopped = true;
    // The copies in progress have removed themselves; a disk or album folder
    // this run made and left empty would look like a disk that holds nothing.
    // Albums first: they lie in the disk folders.
    std::sort(newFolders.begin(), newFolders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const auto& folder : newFolders) {
        RemoveFolderIfEmpty(folder);
        m_steps->fetch_add(1, std::memory_order_relaxed);
    }
    // In place of the progress text, whose time left no longer stands: the
    // copies made stay on the medium.
    if (copied)
        host.ShowResult(ResultText(MadeResult(m_summary)));
    host.ShowStatus(TJobText::Words("Abgebrochen"));
    host.ShowPhase(TRunPhase::Done);
    host.EnableCopy(true);
}

int TCopyJob::AutomaticCopyWorkers()
{
    // Small files cost the kernel more than their bytes: a copy per core,
    // and two more, so one copy's waits (a FUSE driver, a slow stick)
    // overlap with another's work. On two busy cores four workers took
    // 0.65 and two 0.72 of the time of one, 20,000 files of 4 KiB to tmpfs.
    const auto cores = static_cast<int>(UsableCores());
    return std::clamp(cores + 2, 2, 6);
}
