#include "CopyJob.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "FileOps.h"
#include "Locale.h"
#include "SizeProbe.h"
#include "Paths.h"
#include "SpaceBudget.h"
#include "Verify.h"

namespace {

// "%3.3d": at least three digits with leading zeros, never cut.
std::string Number3(std::int32_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%3.3d", static_cast<int>(n));
    return text;
}

std::string AlbumFolder(const std::string& diskFolder, std::int32_t albumNo)
{
    return JoinPath(diskFolder, "Album" + Number3(albumNo));
}

std::uint64_t ClockSeed()
{
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

struct TProbe {
    std::int64_t Size = -1;
    TFileId Id;
    std::string SortKey;  // the pool's collation key, for a file it may take
};

// Measures every path, on one thread per core: a large selection spends most
// of its gathering in the kernel's look-ups, which run side by side. The
// pool's collation keys are made here too, beside the look-ups, instead of
// one after the other when the first candidate is drawn.
void ProbeAll(const std::vector<std::string>& paths, std::vector<TProbe>& probes, bool makeKeys)
{
    probes.assign(paths.size(), TProbe{});
    const auto probeRange = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            probes[i].Size = FileSizeByName(paths[i], &probes[i].Id);
            if (makeKeys && probes[i].Size > 0)
                probes[i].SortKey = CollationKey(paths[i]);
        }
    };
    // Below a few hundred files a thread costs more than it saves.
    constexpr std::size_t kFilesPerThread = 256;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::clamp<std::size_t>(paths.size() / kFilesPerThread, 1, std::min<std::size_t>(cores, 4));
    const std::size_t slice = (paths.size() + threads - 1) / threads;
    const auto sliceEnd = [&](std::size_t t) { return std::min(paths.size(), t * slice); };
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    for (; started < threads; ++started) {
        try {
            helpers.push_back(StartQuietThread([&, started] { probeRange(sliceEnd(started), sliceEnd(started + 1)); }));
        } catch (const std::system_error&) {
            break;  // no thread to be had: this one measures the rest
        }
    }
    probeRange(0, sliceEnd(1));
    probeRange(sliceEnd(started), paths.size());
    for (auto& helper : helpers)
        helper.join();
}

}  // namespace

void TCopyJob::RunSteps(const TJobSettings& settings, TJobHost& host)
{
    m_settings = &settings;
    m_host = &host;
    m_summary = {};
    m_firstFailure.clear();
    m_sourceFiles.clear();
    m_sourceKeys.clear();
    m_keyFolder.clear();
    m_newFolders.clear();
    m_madeCopies.clear();

    host.EnableCopy(false);
    host.ShowStatus("Init");
    host.SetProgressPosition(0);
    if (DestinationUsable() && GatherCandidates())
        DistributeCandidates();
    ForgetRun();
}

void TCopyJob::ForgetRun()
{
    m_pool.Clear();
    m_sourceFiles.clear();
    m_sourceKeys.clear();
    m_newFolders.clear();
    m_madeCopies.clear();
    m_madeCopies.shrink_to_fit();
    m_copyMemo.reset();
    m_settings = nullptr;
    m_host = nullptr;
}

bool TCopyJob::DestinationUsable()
{
    // The folder tree hands over its computer node's display name, or the
    // empty text, when no real folder is chosen; the disk folders would then
    // land in whatever folder the process runs in.
    const std::string& dest = m_settings->DestinationPath;
    if (IsAbsolutePath(dest) && IsFolder(dest)) {
        m_names = NameRulesOf(dest);
        m_maxFileBytes = MaxFileBytesOf(dest);
        if (FillsFreeSpace())
            m_freeSpace = FreeSpaceOf(dest);
        return true;
    }
    m_host->ShowWarning("Kein gültiger Zielordner: " + dest);
    m_host->EnableCopy(true);
    m_host->ShowStatus("Kein Zielordner");
    m_host->RepaintWindow();
    return false;
}

bool TCopyJob::GatherCandidates()
{
    TJobHost& host = *m_host;
    std::int32_t deselectedCount = 0;
    // Every file is tried against an empty disk folder: what does not fit
    // there fits nowhere.
    TSpaceBudget emptyDisk = NewDiskBudget();
    const std::string diskFolder = JoinPath(m_settings->DestinationPath, "Disk001");
    std::string copyFolder = diskFolder;
    emptyDisk.OpenFolder(diskFolder, m_settings->DestinationPath);
    if (m_settings->MakeAlbums) {
        copyFolder = AlbumFolder(diskFolder, 1);
        emptyDisk.OpenFolder(copyFolder, diskFolder);
    }
    m_pool.Clear();

    host.ShowStatus("Hole Fileinfos");
    host.RepaintWindow();
    const std::int32_t sourceCount = host.SourceCount();
    host.SetProgressMax(sourceCount);
    // In batches: the selected paths of a batch are measured together, then
    // taken or deselected in their order. A stop request is seen between two
    // batches.
    constexpr std::int32_t kBatch = 4096;
    std::vector<std::int32_t> indices;
    std::vector<std::string> paths;
    std::vector<TProbe> probes;
    const bool makeKeys = !CollatesInByteOrder();
    for (std::int32_t first = 0; first < sourceCount && !StopRequested(); first += kBatch) {
        const std::int32_t end = std::min(sourceCount, first + kBatch);
        indices.clear();
        paths.clear();
        for (std::int32_t i = first; i < end; ++i) {
            if (host.IsSourceSelected(i)) {
                indices.push_back(i);
                paths.push_back(host.SourcePath(i));
            }
        }
        ProbeAll(paths, probes, makeKeys);
        std::size_t selected = 0;
        for (std::int32_t i = first; i < end; ++i) {
            if (selected < indices.size() && indices[selected] == i) {
                std::string& path = paths[selected];
                TProbe& probe = probes[selected];
                ++selected;
                // Compared in 64 bits: a file of 4 GiB + 100 bytes is too
                // large, not 100 bytes.
                if (probe.Size > 0 && probe.Size <= m_maxFileBytes
                    && emptyDisk.Fits(probe.Size, copyFolder, "001_" + FileNameOf(path))) {
                    m_sourceFiles.push_back(probe.Id);
                    m_sourceKeys.push_back(PathKey(FolderOf(path), FileNameOf(path)));
                    m_pool.Append(TCandidate{std::move(path), probe.Size, i}, std::move(probe.SortKey));
                } else {
                    host.DeselectSource(i);
                    ++deselectedCount;
                }
            }
            host.StepProgress();
        }
    }
    m_summary.Deselected = deselectedCount;
    if (StopRequested()) {
        EndStopped();
        return false;
    }

    if (deselectedCount > 0)
        host.ShowInformation(std::to_string(deselectedCount) + " File(s) wieder deselektiert.");
    if (m_pool.Count() == 0) {
        host.ShowWarning("Zumindest ein File auswählen!");
        host.EnableCopy(true);
        host.ShowStatus("Kein File ausgewählt");
        host.RepaintWindow();
        return false;
    }
    return true;
}

void TCopyJob::DistributeCandidates()
{
    TJobHost& host = *m_host;
    const TJobSettings& settings = *m_settings;

    host.SetProgressPosition(0);
    host.ShowStatus("Init Filecopy");
    host.RepaintWindow();
    m_random.seed(m_fixedSeed ? *m_fixedSeed : ClockSeed());
    host.SetProgressMax(m_pool.Count());
    std::sort(m_sourceFiles.begin(), m_sourceFiles.end());
    std::sort(m_sourceKeys.begin(), m_sourceKeys.end());
    TFileSystemFlush flush(settings.DestinationPath);
    TWriteBehind writeBehind(settings.DestinationPath);
    m_copyMemo = std::make_unique<TCopyMemo>();

    // The draws, names and folders are made here, in order; the workers only
    // move bytes, and their outcomes are counted in the order of the draws.
    TCopyWorkers workers(
        m_copyWorkers > 0 ? m_copyWorkers : AutomaticCopyWorkers(),
        [this](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
            return MakeCopy(order, proceed);
        },
        m_chunkObserver, m_stopRequested);
    m_workers = &workers;
    struct Forget {
        TCopyWorkers*& workers;
        ~Forget() { workers = nullptr; }
    } forget{m_workers};

    std::int32_t diskNo = 1;
    while (m_pool.Count() > 0 && !StopRequested()) {
        // What a disk folder got is counted before the next one is shown.
        RetireAllCopies();
        std::int32_t fileNo = 1;
        std::int32_t albumNo = 1;
        std::int32_t tracksInAlbum = 1;
        TSpaceBudget budget = NewDiskBudget();
        const std::string diskFolder = JoinPath(settings.DestinationPath, "Disk" + Number3(diskNo));
        host.ShowStatus("Kopiere Files Disk " + std::to_string(diskNo));
        host.RepaintWindow();
        ++diskNo;
        m_summary.Disks = diskNo - 1;
        OpenCopyFolder(diskFolder, settings.DestinationPath, budget);
        if (settings.MakeAlbums)
            OpenCopyFolder(AlbumFolder(diskFolder, albumNo), diskFolder, budget);

        while (m_pool.Count() > 0 && !StopRequested()) {
            std::uniform_int_distribution<std::int32_t> pick(0, m_pool.Count() - 1);
            const std::int32_t index = pick(m_random);
            const TCandidate& candidate = m_pool.At(index);
            const std::string copyFolder = settings.MakeAlbums ? AlbumFolder(diskFolder, albumNo) : diskFolder;
            const std::string number = Number3(fileNo) + "_";
            const std::string copyName = MediumSafeName(number + FileNameOf(candidate.Path), m_names, number.size());
            if (settings.MakeAlbums) {
                // Counted for every draw, the one that does not fit included,
                // so that draw may still open an album folder that stays empty.
                ++tracksInAlbum;
                if (tracksInAlbum % settings.TracksPerAlbum == 1 && m_pool.Count() > 1) {
                    ++albumNo;
                    tracksInAlbum = 1;
                    OpenCopyFolder(AlbumFolder(diskFolder, albumNo), diskFolder, budget);
                }
            }
            // The first candidate that does not fit ends the disk folder, even
            // when smaller ones left would still fit.
            if (!budget.Take(candidate.Bytes, copyFolder, copyName))
                break;
            // A copy that fails still uses up its number and leaves the pool.
            CopyCandidate(candidate, copyFolder, copyName);
            m_pool.Delete(index);
            ++fileNo;
        }
        // The free space of the destination is one disk folder.
        if (FillsFreeSpace())
            break;
    }
    RetireAllCopies();

    if (StopRequested()) {
        EndStopped();
        return;
    }
    if (m_pool.Count() > 0)
        DeselectLeftCandidates();
    // Until the file system has written the copies, pulling the medium loses
    // them; "Fertig" says it may be pulled.
    host.ShowStatus("Schreibe auf das Medium");
    host.RepaintWindow();
    writeBehind.Finish();
    const FsResult flushed = flush.Flush();
    m_summary.FlushFailed = !flushed.ok;
    // Also after a failed flush: the read-back names the copies it cost.
    if (settings.Verify && !m_madeCopies.empty()) {
        VerifyCopies();
        if (StopRequested()) {
            EndStopped();
            return;
        }
    }

    std::string report;
    if (m_summary.Failed > 0)
        report = std::to_string(m_summary.Failed) + " File(s) konnten nicht kopiert werden.\n" + m_firstFailure;
    if (m_summary.DataLostAfter >= 0)
        report += "\n" + MediumHoldsLessLine(m_summary.DataLostAfter);
    if (!flushed.ok) {
        if (!report.empty())
            report += "\n";
        report += "Schreiben auf das Medium fehlgeschlagen: " + settings.DestinationPath + ": " + flushed.error;
    }
    if (!report.empty()) {
        host.ShowWarning(report);
        host.ShowStatus("Fertig mit Fehlern");
    } else {
        host.ShowStatus("Fertig");
    }
    host.EnableCopy(true);
}

void TCopyJob::DeselectLeftCandidates()
{
    // So the selection is again exactly what went onto the medium.
    const std::int32_t left = m_pool.Count();
    for (std::int32_t i = 0; i < left; ++i) {
        m_host->DeselectSource(m_pool.At(i).SourceIndex);
        m_host->StepProgress();
    }
    m_pool.Clear();
    m_summary.Deselected += left;
    m_host->ShowInformation(std::to_string(left) + " File(s) passen nicht mehr auf das Medium.");
}

TSpaceBudget TCopyJob::NewDiskBudget() const
{
    if (!FillsFreeSpace())
        return TSpaceBudget::Fixed(MediumCapacity[m_settings->MediumIndex]);
    return TSpaceBudget::Allocated(std::max<std::int64_t>(m_freeSpace.FreeBytes, 0), m_freeSpace.Unit,
                                   m_freeSpace.Folders);
}

void TCopyJob::EndStopped()
{
    m_summary.Stopped = true;
    m_host->ShowStatus("Abgebrochen");
    m_host->EnableCopy(true);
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

void TCopyJob::CopyCandidate(const TCandidate& candidate, const std::string& folder, const std::string& copyName)
{
    TCopyOrder order{candidate.Path, JoinPath(folder, copyName), candidate.Bytes, m_newFolders.count(folder) > 0};
    if (m_workers->Full()) {
        m_workers->WaitForRoom();
        RetireDoneCopies();
    }
    // A destination inside a source folder can meet a file still waiting to
    // be copied; replacing it would lose that file. Its path tells on every
    // file system; device and inode (MakeCopy) also see links, where they
    // are stable.
    if (std::binary_search(m_sourceKeys.begin(), m_sourceKeys.end(), PathKey(folder, copyName)))
        m_workers->HandOutcome(std::move(order), FsResult::Refused());
    else
        m_workers->Hand(std::move(order));
    RetireDoneCopies();
}

FsResult TCopyJob::MakeCopy(const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) const
{
    TCopyRequest request;
    std::optional<TContentHash> hash;
    if (m_settings->Verify)
        request.hash = &hash.emplace();
    request.expectedBytes = order.Bytes;
    request.mayReplace = [this](const TFileId& existing) {
        return !std::binary_search(m_sourceFiles.begin(), m_sourceFiles.end(), existing);
    };
    request.proceed = proceed;
    request.memo = m_copyMemo.get();
    request.targetFolderNew = order.FolderNew;
    FsResult result = CopyFileReplacing(order.Source, order.Target, request);
    if (result.ok && hash)
        result.contentHash = hash->Digest(order.Bytes);
    return result;
}

void TCopyJob::RetireDoneCopies()
{
    while (m_workers->OldestDone())
        RetireCopy(m_workers->TakeOldest());
}

void TCopyJob::RetireAllCopies()
{
    while (m_workers->Pending())
        RetireCopy(m_workers->TakeOldest());
}

void TCopyJob::RetireCopy(TCopyWorkers::TDone done)
{
    FsResult& result = done.Outcome;
    if (OutOfSpace(result) && done.Overlapped && !StopRequested()) {
        // Copies made at the same time may have held the space this one
        // needed. Made alone, after those drawn before it, as a copy made one
        // after the other would have been, it may still fit.
        m_workers->WaitForAll();
        result = MakeCopy(done.Order, [this, &done](std::int64_t written) {
            if (m_chunkObserver)
                m_chunkObserver(done.Order.Target, written);
            return !StopRequested();
        });
    }
    if (result.stopped)
        return;
    if (result.ok) {
        ++m_summary.Copied;
        if (m_settings->Verify) {
            done.Order.ContentHash = result.contentHash;
            m_madeCopies.push_back(std::move(done.Order));
        }
    } else {
        ++m_summary.Failed;
        if (result.refused)
            NoteFailure(done.Order.Target, "Ziel ist eine der Quelldateien");
        else if (result.changed)
            NoteFailure(done.Order.Target, "Datei hat sich seit dem Einlesen geändert");
        else
            NoteFailure(done.Order.Target, result.error);
    }
    m_host->StepProgress();
}

void TCopyJob::OpenCopyFolder(const std::string& folder, const std::string& parent, TSpaceBudget& budget)
{
    budget.OpenFolder(folder, parent);
    bool isNew = false;
    const FsResult made = CreateFolder(folder, &isNew);
    if (isNew)
        m_newFolders.insert(folder);
    if (!made.ok) {
        // The copies into it fail as a consequence; the user needs the cause.
        // Those drawn before it are counted first, so the failure named is
        // the first one in the order of the draws.
        RetireAllCopies();
        NoteFailure(folder, made.error);
        return;
    }
    RemoveLeftoverTemps(folder);
}

std::string TCopyJob::PathKey(const std::string& folder, const std::string& name)
{
    // Sources mostly share a folder, and copies fill one folder after the
    // other: resolving the last folder once is enough.
    if (folder != m_keyFolder || m_keyFolderResolved.empty()) {
        m_keyFolder = folder;
        m_keyFolderResolved = CanonicalFolder(folder);
    }
    return NameKey(JoinPath(m_keyFolderResolved, name), m_names);
}

void TCopyJob::NoteFailure(const std::string& what, const std::string& reason)
{
    if (m_firstFailure.empty())
        m_firstFailure = what + ": " + reason;
}

void TCopyJob::Run(const TJobSettings& settings, TJobHost& host)
{
    m_lastError.clear();
    try {
        // Checked at the door: the capacity table is read by index, and the
        // album count divides.
        std::string refusal;
        if (settings.MediumIndex < 0 || settings.MediumIndex >= kMediumCount)
            refusal = "Ungültiges Medium: " + std::to_string(settings.MediumIndex);
        else if (settings.MakeAlbums && (settings.TracksPerAlbum < 5 || settings.TracksPerAlbum > 50))
            refusal = "Ungültige Anzahl Tracks pro Album: "
                + std::to_string(settings.TracksPerAlbum) + " (5 bis 50)";
        if (refusal.empty()) {
            RunSteps(settings, host);
            return;
        }
        // The same early end as for a destination that is no folder.
        m_summary = {};
        host.EnableCopy(false);
        host.ShowStatus("Init");
        host.SetProgressPosition(0);
        host.ShowWarning(refusal);
        host.EnableCopy(true);
        host.ShowStatus("Ungültige Einstellungen");
        host.RepaintWindow();
        return;
    } catch (const std::exception& error) {
        m_lastError = error.what();
    } catch (...) {
        m_lastError = "Unbekannter Fehler";
    }
    // The run is over: leave nothing behind and give Copy back, if the host
    // still answers.
    ForgetRun();
    try {
        host.ShowStatus("Abgebrochen");
        host.EnableCopy(true);
    } catch (...) {
    }
}
