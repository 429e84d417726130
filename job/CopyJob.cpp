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
    m_lostReason.clear();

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
    m_openFolders.clear();
    m_staging.reset();
    m_destination.reset();
    m_mountWatch.reset();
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
    FsResult why;
    // Held open for the whole run: everything is made relative to it, so
    // nothing lands elsewhere should its path come to lead elsewhere.
    if (IsAbsolutePath(dest) && IsFolder(dest) && (m_destination = TFolderHandle::Open(dest, why))) {
        m_names = NameRulesOf(dest);
        // Players on FAT and exFAT play a folder in the order of its
        // entries, and their clusters come as the data arrive.
        m_oneWriter = IsFatOrExfat(dest);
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
    TFileSystemFlush flush(*m_destination);
    TWriteBehind writeBehind(*m_destination);
    m_copyMemo = std::make_unique<TCopyMemo>();
    m_lastPlaceCheck = std::chrono::steady_clock::now();
    m_mountWatch = std::make_unique<TMountWatch>();
    if (m_oneWriter) {
        // The copies are written in a hidden folder of the run and moved
        // into their folder in the order of their numbers, so a folder only
        // gains entries at its end and players play 001 first. Where it
        // cannot be made, they are written in place, out of order at worst.
        RemoveLeftoverTemps(*m_destination);
        FsResult why;
        m_staging = TFolderHandle::CreateStaging(m_destination, why);
        // It takes a cluster of the free space.
        if (m_staging && FillsFreeSpace())
            m_freeSpace = FreeSpaceOf(settings.DestinationPath);
    }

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
    while (m_pool.Count() > 0 && !StopRequested() && !DestinationLost()) {
        // What a disk folder got is counted before the next one is shown.
        RetireAllCopies();
        m_openFolders.clear();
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

        while (m_pool.Count() > 0 && !StopRequested() && !DestinationLost(false)) {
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
    m_openFolders.clear();
    m_staging.reset();  // the staging folder goes before the flush

    if (StopRequested()) {
        EndStopped();
        return;
    }
    // Copies handed out before the medium went were written where the run
    // holds it; the user still learns that it went.
    const bool lost = DestinationLost();
    const std::int32_t notCopied = m_pool.Count();
    if (lost) {
        // Nothing more can go onto the medium the user chose: the files not
        // drawn yet are deselected, so the selection still says what is there.
        for (std::int32_t i = 0; i < notCopied; ++i) {
            host.DeselectSource(m_pool.At(i).SourceIndex);
            host.StepProgress();
        }
        m_pool.Clear();
        m_summary.Deselected += notCopied;
        m_summary.DestinationLost = true;
    } else if (m_pool.Count() > 0) {
        DeselectLeftCandidates();
    }
    // Until the file system has written the copies, pulling the medium loses
    // them; "Fertig" says it may be pulled.
    host.ShowStatus("Schreibe auf das Medium");
    host.RepaintWindow();
    writeBehind.Finish();
    const FsResult flushed = flush.Flush();
    m_summary.FlushFailed = !flushed.ok;

    std::string report;
    if (lost) {
        report = "Das Ziel ist nicht mehr erreichbar: " + settings.DestinationPath + ": " + m_lostReason;
        if (notCopied > 0)
            report += "\n" + std::to_string(notCopied) + " File(s) nicht kopiert.";
    }
    if (m_summary.Failed > 0) {
        if (!report.empty())
            report += "\n";
        report += std::to_string(m_summary.Failed) + " File(s) konnten nicht kopiert werden.\n" + m_firstFailure;
    }
    if (!flushed.ok) {
        if (!report.empty())
            report += "\n";
        report += "Schreiben auf das Medium fehlgeschlagen: " + settings.DestinationPath + ": " + flushed.error;
    }
    if (!report.empty()) {
        host.ShowWarning(report);
        host.ShowStatus(lost ? "Ziel verloren" : "Fertig mit Fehlern");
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
    TCopyOrder order{candidate.Path, JoinPath(folder, copyName), candidate.Bytes, m_newFolders.count(folder) > 0,
                     {}, {}};
    const auto open = m_openFolders.find(folder);
    if (open != m_openFolders.end())
        order.Folder = open->second.Handle;
    if (m_staging)
        order.Staged = std::make_shared<TStagedCopy>(m_staging);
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
    else if (!order.Folder)
        m_workers->HandOutcome(std::move(order), open != m_openFolders.end() && !open->second.Made.ok
                                                     ? open->second.Made
                                                     : FsResult{.ok = false, .error = "no folder"});
    else
        m_workers->Hand(std::move(order));
    RetireDoneCopies();
}

FsResult TCopyJob::MakeCopy(const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) const
{
    TCopyRequest request;
    request.expectedBytes = order.Bytes;
    request.mayReplace = [this](const TFileId& existing) {
        return !std::binary_search(m_sourceFiles.begin(), m_sourceFiles.end(), existing);
    };
    request.proceed = proceed;
    request.memo = m_copyMemo.get();
    request.targetFolderNew = order.FolderNew;
    request.folder = order.Folder.get();
    request.stageIn = order.Staged.get();
    if (m_oneWriter)
        request.writerLock = &m_writerLock;
    return CopyFileReplacing(order.Source, order.Target, request);
}

FsResult TCopyJob::PlaceCopy(const TCopyOrder& order)
{
    TCopyRequest request;
    request.mayReplace = [this](const TFileId& existing) {
        return !std::binary_search(m_sourceFiles.begin(), m_sourceFiles.end(), existing);
    };
    request.memo = m_copyMemo.get();
    request.targetFolderNew = order.FolderNew;
    request.folder = order.Folder.get();
    // A new entry may take a cluster, which must not land between those of
    // a copy being written.
    const auto writer = LockWriter();
    return PlaceStagedCopy(*order.Staged, order.Target, request);
}

bool TCopyJob::DestinationLost(bool always)
{
    if (!m_lostReason.empty())
        return true;
    // Before each folder; before a copy when mounts have changed, or now and
    // then: a look at the path may cost a round trip to a FUSE driver.
    const auto now = std::chrono::steady_clock::now();
    const bool mountsChanged = m_mountWatch && m_mountWatch->Changed();
    if (!always && !mountsChanged && now - m_lastPlaceCheck < std::chrono::milliseconds(50))
        return false;
    m_lastPlaceCheck = now;
    const FsResult inPlace = m_destination->StillInPlace();
    if (inPlace.ok)
        return false;
    m_lostReason = inPlace.error;
    return true;
}

std::unique_lock<std::mutex> TCopyJob::LockWriter()
{
    if (!m_oneWriter)
        return {};
    if (!m_chunkObserver || !m_workers || m_workers->Count() == 1)
        return std::unique_lock<std::mutex>(m_writerLock);
    // A copy that holds the lock may wait for its chunk note to be seen
    // here: the notes are passed on while the job waits.
    std::unique_lock<std::mutex> lock(m_writerLock, std::try_to_lock);
    while (!lock.owns_lock()) {
        m_workers->OldestDone();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.try_lock();
    }
    return lock;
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
    if (result.ok && done.Order.Staged)
        result = PlaceCopy(done.Order);
    if (result.stopped)
        return;
    if (result.ok) {
        ++m_summary.Copied;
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
    TOpenFolder& open = m_openFolders[folder];
    open = {};
    // Made in the folder held open, never by a path that may lead
    // elsewhere by now; a destination that has gone ends the run instead.
    if (DestinationLost()) {
        open.Made = FsResult{.ok = false, .error = m_lostReason};
        return;
    }
    const auto parentFolder = m_openFolders.find(parent);
    const TFolderRef parentHandle = parent == m_settings->DestinationPath ? m_destination
        : parentFolder != m_openFolders.end()                             ? parentFolder->second.Handle
                                                                          : nullptr;
    bool isNew = false;
    FsResult made;
    if (parentHandle) {
        const auto writer = LockWriter();
        open.Handle = TFolderHandle::Create(*parentHandle, FileNameOf(folder), &isNew, made);
    } else {
        made = parentFolder != m_openFolders.end() ? parentFolder->second.Made
                                                   : FsResult{.ok = false, .error = "no folder"};
    }
    open.Made = made;
    if (isNew)
        m_newFolders.insert(folder);
    if (!open.Handle && !parentHandle)
        return;  // the parent's failure is named already
    if (!made.ok) {
        // The copies into it fail as a consequence; the user needs the cause.
        // Those drawn before it are counted first, so the failure named is
        // the first one in the order of the draws.
        RetireAllCopies();
        NoteFailure(folder, made.error);
        return;
    }
    RemoveLeftoverTemps(*open.Handle);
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
