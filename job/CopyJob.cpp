#include "CopyJob.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <exception>
#include <thread>

#include "system/FileKey.h"
#include "system/FileOps.h"
#include "system/Locale.h"
#include "run/RunChecks.h"
#include "system/SizeProbe.h"
#include "threads/SliceCrew.h"
#include "system/Paths.h"
#include "run/SpaceBudget.h"
#include "system/MediumRead.h"
#include "system/SourceWalk.h"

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
    return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// Threads measuring the selection: one per core, at most four.
std::size_t ProbeThreads()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

struct TProbe {
    std::int64_t Size = -1;
    TFileId Id;
    std::string SortKey;     // the pool's collation key, for a file it may take
    std::string LinkTarget;  // the file it leads to when the path is a link
};

// Measures every path, on one thread per core: a large selection spends most
// of its gathering in the kernel's look-ups, which run side by side. The
// pool's collation keys are made here too, beside the look-ups, instead of
// one after the other when the first candidate is drawn.
void ProbeAll(TSliceCrew& crew, const std::vector<std::string>& paths, std::vector<TProbe>& probes, bool makeKeys)
{
    probes.assign(paths.size(), TProbe{});
    const auto probeRange = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            probes[i].Size = FileSizeByName(paths[i], &probes[i].Id);
            if (probes[i].Size > 0)
                probes[i].LinkTarget = TFileKeys::LinkTarget(paths[i]);
            if (makeKeys && probes[i].Size > 0)
                probes[i].SortKey = CollationKey(paths[i]);
        }
    };
    // Below a few hundred files a thread costs more than it saves. An error
    // on a helper (no memory for a key) ends the run as it would on this
    // thread, not the program.
    constexpr std::size_t kFilesPerThread = 256;
    const std::size_t threads = std::clamp<std::size_t>(paths.size() / kFilesPerThread, 1, ProbeThreads());
    const std::size_t slice = (paths.size() + threads - 1) / threads;
    crew.Run(threads, [&](std::size_t t) {
        probeRange(std::min(paths.size(), t * slice), std::min(paths.size(), (t + 1) * slice));
    });
}

}  // namespace

void TJobSources::OrderNames(std::vector<std::string>& names) const
{
    NaturalOrder(names);
}

// What a copy needs of its run: the sources it may not replace and what the
// copies learnt about the destination.
struct TCopyJob::TCopyEnvironment {
    std::vector<TFileId> SourceFiles;  // sorted
    mutable TCopyMemo Memo;
    bool FlushEach = false;
    bool OneWriter = false;
    mutable std::mutex WriterLock;  // held while a copy's data is written, where OneWriter
    bool Verify = false;            // hash the bytes copied, for the read-back
};

void TCopyJob::RunSteps(const TJobSettings& settings, const TJobSources& sources, TJobHost& host)
{
    m_settings = &settings;
    m_sources = &sources;
    m_host = &host;
    m_summary = {};
    m_firstFailure.clear();
    m_sourceFiles.clear();
    m_sourceKeys.clear();
    m_newFolders.clear();
    m_lostReason.clear();
    m_madeCopies.clear();

    host.EnableCopy(false);
    host.ShowStatus("Init");
    host.ShowPhase(TRunPhase::Init);
    host.SetProgressPosition(0);
    if (DestinationUsable() && GatherCandidates() && DestinationConfirmed())
        DistributeCandidates();
    ForgetRun();
}

void TCopyJob::ForgetRun()
{
    m_pool.Clear();
    m_sourceFiles.clear();
    m_sourceKeys.clear();
    m_newFolders.clear();
    m_folderCopies.clear();
    m_handedEntries.clear();
    m_fileKeys.reset();
    m_copyEnvironment.reset();
    m_openFolders.clear();
    m_staging.reset();
    m_destination.reset();
    m_mountWatch.reset();
    m_madeCopies.clear();
    m_madeCopies.shrink_to_fit();
    m_settings = nullptr;
    m_sources = nullptr;
    m_host = nullptr;
}

bool TCopyJob::DestinationUsable()
{
    // The folder tree hands over its computer node's display name, or the
    // empty text, when no real folder is chosen; the disk folders would then
    // land in whatever folder the process runs in.
    const std::string& dest = m_settings->DestinationPath;
    TFsResult folder = IsAbsolutePath(dest) ? CheckFolder(dest) : TFsResult{false, "kein absoluter Pfad"};
    // Held open for the whole run: everything is made relative to it, so
    // nothing lands elsewhere should its path come to lead elsewhere.
    if (folder.ok)
        m_destination = TFolderHandle::Open(dest, folder);
    if (m_destination) {
        m_names = NameRulesOf(dest);
        m_fileKeys = std::make_unique<TFileKeys>(m_names);
        m_flushEachCopy = FlushMethodOf(dest) == TFlushMethod::EachCopy;
        // Players on FAT and exFAT play a folder in the order of its
        // entries, and their clusters come as the data arrive.
        m_oneWriter = IsFatOrExfat(dest);
        m_maxFileBytes = MaxFileBytesOf(dest);
        if (!FillsFreeSpace())
            return true;
        m_freeSpace = FreeSpaceOf(dest);
        if (m_freeSpace.FreeBytes >= 0)
            return true;
        // Filled to a size nobody can tell, every file would be deselected.
        m_summary.Refused = true;
        m_host->ShowWarning("Freier Platz am Ziel nicht bekannt: " + dest + ": " + m_freeSpace.Unknown);
        m_host->EnableCopy(true);
        m_host->ShowStatus("Kein Zielordner");
        m_host->ShowPhase(TRunPhase::Done);
        m_host->RepaintWindow();
        return false;
    }
    m_summary.Refused = true;
    m_host->ShowWarning("Kein gültiger Zielordner: " + dest + ": " + folder.error);
    m_host->EnableCopy(true);
    m_host->ShowStatus("Kein Zielordner");
    m_host->ShowPhase(TRunPhase::Done);
    m_host->RepaintWindow();
    return false;
}

// The state of one gathering, shared by the selected files and folders.
struct TCopyJob::TGathering {
    explicit TGathering(TSpaceBudget emptyDisk) : EmptyDisk(std::move(emptyDisk)) {}
    // Every file is tried against an empty disk folder: what does not fit
    // there fits nowhere.
    TSpaceBudget EmptyDisk;
    std::string CopyFolder;
    bool MakeKeys = false;
    std::int32_t Deselected = 0;
    std::unique_ptr<TSourceWalk> Walk;  // made at the first selected folder
    std::set<TFileId> FolderFiles;      // taken from folders: a file reached twice is one source
    // The bar: one step per entry, per folder walked and per file found below
    // a selected folder; its end grows as the walk finds more.
    std::int32_t ProgressEnd = 0;
    std::int32_t ProgressShownEnd = 0;
    std::int32_t ProgressPosition = 0;
    std::chrono::steady_clock::time_point ProgressShownAt;
    TSliceCrew Probers{ProbeThreads() - 1};  // beside the job's thread
};

bool TCopyJob::GatherCandidates()
{
    TJobHost& host = *m_host;
    const TJobSources& sources = *m_sources;
    TGathering gathering(NewDiskBudget());
    const std::string diskFolder = JoinPath(m_settings->DestinationPath, "Disk001");
    gathering.CopyFolder = diskFolder;
    gathering.EmptyDisk.OpenFolder(diskFolder, m_settings->DestinationPath);
    if (m_settings->MakeAlbums) {
        gathering.CopyFolder = AlbumFolder(diskFolder, 1);
        gathering.EmptyDisk.OpenFolder(gathering.CopyFolder, diskFolder);
    }
    gathering.MakeKeys = !CollatesInByteOrder();
    m_gathering = &gathering;
    struct TForget {
        TGathering*& gathering;
        ~TForget() { gathering = nullptr; }
    } forget{m_gathering};
    m_pool.Clear();
    m_poolBytes = 0;
    m_folderCopies.clear();
    m_handedEntries.clear();

    host.ShowStatus("Hole Fileinfos");
    host.ShowPhase(TRunPhase::Gathering);
    host.RepaintWindow();
    const std::int32_t sourceCount = sources.SourceCount();
    host.SetProgressMax(sourceCount);
    gathering.ProgressEnd = gathering.ProgressShownEnd = sourceCount;
    // In batches: the selected paths of a batch are measured together, then
    // taken or deselected in their order. A stop request is seen between two
    // batches.
    constexpr std::int32_t kBatch = 4096;
    std::vector<std::int32_t> indices;
    std::vector<std::string> paths;
    std::vector<TProbe> probes;
    for (std::int32_t first = 0; first < sourceCount && !StopRequested(); first += kBatch) {
        const std::int32_t end = std::min(sourceCount, first + kBatch);
        indices.clear();
        paths.clear();
        for (std::int32_t i = first; i < end; ++i) {
            if (sources.IsSourceSelected(i)) {
                indices.push_back(i);
                paths.push_back(sources.SourcePath(i));
            }
        }
        ProbeAll(gathering.Probers, paths, probes, gathering.MakeKeys);
        std::size_t selected = 0;
        for (std::int32_t i = first; i < end && !StopRequested(); ++i) {
            if (selected < indices.size() && indices[selected] == i) {
                std::string& path = paths[selected];
                TProbe& probe = probes[selected];
                ++selected;
                if (probe.Size < 0 && IsFolder(path)) {
                    GatherFolder(i, path);
                } else if (!TakeProbed(path, probe.Size, probe.Id, probe.LinkTarget, probe.SortKey, i)) {
                    host.DeselectSource(i);
                    ++gathering.Deselected;
                }
            }
            host.StepProgress();
            ++gathering.ProgressPosition;
        }
    }
    std::string unreadable;
    if (gathering.Walk) {
        gathering.Deselected += gathering.Walk->Unreadable();
        unreadable = gathering.Walk->FirstUnreadable();
    }
    m_summary.Deselected = gathering.Deselected;
    if (StopRequested()) {
        EndStopped();
        return false;
    }

    if (gathering.Deselected > 0) {
        std::string text = std::to_string(gathering.Deselected) + " File(s) wieder deselektiert.";
        if (!unreadable.empty())
            text += "\nOrdner nicht lesbar: " + unreadable;
        host.ShowInformation(text);
    }
    if (m_pool.Count() == 0) {
        host.ShowWarning("Zumindest ein File auswählen!");
        host.EnableCopy(true);
        host.ShowStatus("Kein File ausgewählt");
        host.ShowPhase(TRunPhase::Done);
        host.RepaintWindow();
        return false;
    }
    return true;
}

bool TCopyJob::DestinationConfirmed()
{
    // Asked before anything is written: a medium larger than the room left
    // fills the destination and then fails copy after copy, and copies
    // numbered from 001 beside earlier ones mix two runs.
    const std::string& dest = m_settings->DestinationPath;
    if (!FillsFreeSpace()) {
        const std::int64_t capacity = MediumCapacity(m_settings->MediumIndex);
        const std::int64_t freeBytes = FreeSpaceOf(dest).FreeBytes;
        if (freeBytes >= 0 && capacity > freeBytes && !Confirmed(CapacityQuestion(freeBytes, capacity)))
            return false;
    }
    const std::int64_t earlierFiles = FilesInDiskFolders(dest);
    return earlierFiles == 0 || Confirmed(DiskFoldersQuestion(earlierFiles));
}

bool TCopyJob::Confirmed(const std::string& question)
{
    const bool yes = m_host->AskConfirmation(question);
    if (yes && !StopRequested())
        return true;
    m_summary.Stopped = StopRequested();
    m_summary.Declined = !m_summary.Stopped;
    m_host->ShowStatus("Abgebrochen");
    m_host->ShowPhase(TRunPhase::Done);
    m_host->EnableCopy(true);
    m_host->RepaintWindow();
    return false;
}

void TCopyJob::ReportProgress()
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_copyStart).count();
    const std::int64_t secondsLeft = m_timeLeft.Update(elapsed, m_bytesDone, m_bytesAll);
    m_host->ShowProgressText(ProgressText(m_filesDone, m_filesAll, m_bytesDone, m_bytesAll, secondsLeft),
                             m_copyInProgress);
}

bool TCopyJob::TakeProbed(std::string& path, std::int64_t size, const TFileId& id, const std::string& linkTarget,
                          std::string& sortKey, std::int32_t entry)
{
    // Compared in 64 bits: a file of 4 GiB + 100 bytes is too large, not 100
    // bytes.
    if (size <= 0 || size > m_maxFileBytes
        || !m_gathering->EmptyDisk.Fits(size, m_gathering->CopyFolder, "001_" + FileNameOf(path)))
        return false;
    m_sourceFiles.push_back(id);
    m_sourceKeys.push_back(m_fileKeys->OfFile(path, linkTarget));
    m_poolBytes += size;
    m_pool.Append(TCandidate{std::move(path), size, entry}, std::move(sortKey));
    return true;
}

void TCopyJob::GatherFolder(std::int32_t entry, const std::string& folder)
{
    TGathering& gathering = *m_gathering;
    TJobHost& host = *m_host;
    const TJobSources& sources = *m_sources;
    if (!gathering.Walk) {
        std::int32_t before = 0;
        gathering.Walk = std::make_unique<TSourceWalk>(
            [&sources](std::vector<std::string>& names) { sources.OrderNames(names); },
            [this] { return StopRequested(); },
            [this, &gathering, &host, before](const TSourceWalk::TProgress& counts) mutable {
                const std::int32_t found = counts.FoldersFound + counts.FilesFound;
                gathering.ProgressEnd += found - before;
                before = found;
                ++gathering.ProgressPosition;
                ShowGatherProgress(false);
                host.StepProgress();
            });
        SkipDiskFolders(*gathering.Walk);
    }

    std::vector<std::string> files;
    gathering.Walk->Walk(folder, files);
    std::int32_t taken = 0;
    std::vector<TProbe> probes;
    constexpr std::size_t kBatch = 4096;
    for (std::size_t first = 0; first < files.size() && !StopRequested(); first += kBatch) {
        const std::size_t end = std::min(files.size(), first + kBatch);
        std::vector<std::string> paths(std::make_move_iterator(files.begin() + static_cast<std::ptrdiff_t>(first)),
                                       std::make_move_iterator(files.begin() + static_cast<std::ptrdiff_t>(end)));
        ProbeAll(gathering.Probers, paths, probes, gathering.MakeKeys);
        ShowGatherProgress(true);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            TProbe& probe = probes[i];
            if (probe.Size > 0 && !gathering.FolderFiles.insert(probe.Id).second) {
                // The same file once more, through a link or a second way in.
            } else if (TakeProbed(paths[i], probe.Size, probe.Id, probe.LinkTarget, probe.SortKey, entry)) {
                ++taken;
            } else {
                ++gathering.Deselected;
            }
            ++gathering.ProgressPosition;
            host.StepProgress();
        }
    }
    // A folder of which nothing can be placed is no longer selected; one that
    // gave files stays selected as long as at least one of them is copied.
    // A stopped run leaves the selection as it was.
    if (StopRequested())
        return;
    if (taken == 0)
        host.DeselectSource(entry);
    else
        m_folderCopies.emplace(entry, 0);
}

void TCopyJob::ShowGatherProgress(bool now)
{
    // The bar's end moves on as the walk finds folders and files, at most
    // every few hundredths of a second, but always before a step would pass it.
    TGathering& gathering = *m_gathering;
    const auto clock = std::chrono::steady_clock::now();
    if (gathering.ProgressEnd != gathering.ProgressShownEnd
        && (now || gathering.ProgressPosition >= gathering.ProgressShownEnd
            || clock - gathering.ProgressShownAt > std::chrono::milliseconds(40))) {
        m_host->SetProgressMax(gathering.ProgressEnd);
        gathering.ProgressShownEnd = gathering.ProgressEnd;
        gathering.ProgressShownAt = clock;
    }
}

void TCopyJob::SkipDiskFolders(TSourceWalk& walk) const
{
    // The disk folders of the destination are written into by this run: a
    // copy must never become a source of the same run.
    TFolderListing destination;
    std::string reason;
    if (!ListFolder(m_settings->DestinationPath, destination, reason))
        return;
    for (const std::string& name : destination.Folders) {
        if (name.size() < 7
            || (name.compare(0, 4, "Disk") != 0 && name.compare(0, 4, "DISK") != 0 && name.compare(0, 4, "disk") != 0))
            continue;
        if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        TFileId id;
        if (FolderIdOf(JoinPath(m_settings->DestinationPath, name), id))
            walk.Skip(id);
    }
}

void TCopyJob::DeselectUncopiedFolders()
{
    // After the run a selected folder still says whether any of its files
    // went onto the medium.
    for (const auto& [entry, copied] : m_folderCopies) {
        if (copied == 0)
            m_host->DeselectSource(entry);
    }
}

void TCopyJob::DistributeCandidates()
{
    TJobHost& host = *m_host;
    const TJobSettings& settings = *m_settings;

    host.SetProgressPosition(0);
    host.ShowStatus("Init Filecopy");
    host.ShowPhase(TRunPhase::Copying);
    host.RepaintWindow();
    m_random.seed(m_fixedSeed ? *m_fixedSeed : ClockSeed());
    host.SetProgressMax(m_pool.Count());
    m_filesAll = m_pool.Count();
    m_bytesAll =
        FillsFreeSpace() ? std::min(m_poolBytes, std::max<std::int64_t>(m_freeSpace.FreeBytes, 0)) : m_poolBytes;
    m_filesDone = 0;
    m_bytesDone = 0;
    m_copyInProgress.clear();
    m_lastAlbum.clear();
    m_timeLeft = TTimeLeft();
    m_copyStart = std::chrono::steady_clock::now();
    ReportProgress();
    std::sort(m_sourceFiles.begin(), m_sourceFiles.end());
    std::sort(m_sourceKeys.begin(), m_sourceKeys.end());
    TFileSystemFlush flush(*m_destination);
    TWriteBehind writeBehind(*m_destination);
    auto environment = std::make_shared<TCopyEnvironment>();
    environment->SourceFiles = std::move(m_sourceFiles);
    environment->FlushEach = m_flushEachCopy;
    environment->OneWriter = m_oneWriter;
    environment->Verify = settings.Verify;
    m_copyEnvironment = environment;
    m_lastPlaceCheck = std::chrono::steady_clock::now();
    m_mountWatch = std::make_unique<TMountWatch>();
    if (m_oneWriter) {
        // The copies are written in a hidden folder of the run and moved
        // into their folder in the order of their numbers, so a folder only
        // gains entries at its end and players play 001 first. Where it
        // cannot be made, they are written in place, out of order at worst.
        RemoveLeftoverTemps(*m_destination);
        TFsResult why;
        m_staging = TFolderHandle::CreateStaging(m_destination, why);
        // It takes a cluster of the free space.
        if (m_staging && FillsFreeSpace())
            m_freeSpace = FreeSpaceOf(settings.DestinationPath);
    }

    // The draws, names and folders are made here, in order; the workers only
    // move bytes, and their outcomes are counted in the order of the draws.
    TCopyWorkers workers(
        m_copyWorkers > 0 ? m_copyWorkers : AutomaticCopyWorkers(),
        [environment](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
            return MakeCopy(*environment, order, proceed);
        },
        m_chunkObserver, m_stopRequested);
    m_workers = &workers;
    struct TForget {
        TCopyWorkers*& workers;
        ~TForget() { workers = nullptr; }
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
    DeselectUncopiedFolders();
    // Copies handed out before the medium went were written where the run
    // holds it; the user still learns that it went.
    const bool lost = DestinationLost();
    const std::int32_t notCopied = m_pool.Count();
    if (lost) {
        // Nothing more can go onto the medium the user chose: the files not
        // drawn yet are deselected, so the selection still says what is there.
        for (std::int32_t i = 0; i < notCopied; ++i) {
            // A folder stays selected while one of its files was copied.
            const std::int32_t entry = m_pool.At(i).SourceIndex;
            if (const auto folder = m_folderCopies.find(entry); folder == m_folderCopies.end() || folder->second == 0)
                host.DeselectSource(entry);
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
    host.ShowPhase(TRunPhase::Flushing);
    host.RepaintWindow();
    writeBehind.Finish();
    const TFsResult flushed = flush.Flush();
    m_summary.FlushFailed = !flushed.ok;
    // Also after a failed flush: the read-back names the copies it cost.
    // A destination that went away cannot be read back by its path.
    if (settings.Verify && !m_madeCopies.empty() && !lost) {
        VerifyCopies();
        if (StopRequested()) {
            EndStopped();
            return;
        }
    }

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
    if (m_summary.DataLostAfter >= 0)
        report += "\n" + MediumHoldsLessLine(m_summary.DataLostAfter);
    if (!flushed.ok) {
        if (!report.empty())
            report += "\n";
        report += "Schreiben auf das Medium fehlgeschlagen: " + settings.DestinationPath + ": " + flushed.error;
    }
    if (!report.empty())
        host.ShowWarning(report);
    TRunResult result;
    result.Files = m_summary.Copied;
    result.Failed = m_summary.Failed;
    result.Disks = m_summary.Disks;
    result.Albums = m_summary.Albums;
    result.Bytes = m_summary.BytesCopied;
    if (FillsFreeSpace() && !lost)
        result.FreeBytes = FreeSpaceOf(settings.DestinationPath).FreeBytes;
    host.ShowResult(ResultText(result));
    if (!report.empty()) {
        host.ShowStatus(lost ? "Ziel verloren" : "Fertig mit Fehlern");
    } else {
        host.ShowStatus("Fertig");
    }
    host.ShowPhase(TRunPhase::Done);
    host.EnableCopy(true);
}

void TCopyJob::DeselectLeftCandidates()
{
    // So the selection is again exactly what went onto the medium.
    const std::int32_t left = m_pool.Count();
    for (std::int32_t i = 0; i < left; ++i) {
        // A folder's entry stands for more files than this one (above).
        const std::int32_t entry = m_pool.At(i).SourceIndex;
        if (m_folderCopies.count(entry) == 0)
            m_host->DeselectSource(entry);
        m_host->StepProgress();
    }
    m_pool.Clear();
    m_summary.Deselected += left;
    m_host->ShowInformation(std::to_string(left) + " File(s) passen nicht mehr auf das Medium.");
}

TSpaceBudget TCopyJob::NewDiskBudget() const
{
    if (!FillsFreeSpace())
        return TSpaceBudget::Fixed(MediumCapacity(m_settings->MediumIndex));
    return TSpaceBudget::Allocated(std::max<std::int64_t>(m_freeSpace.FreeBytes, 0), m_freeSpace.Unit,
                                   m_freeSpace.Folders);
}

void TCopyJob::EndStopped()
{
    m_summary.Stopped = true;
    // The copies in progress have removed themselves; a disk or album folder
    // this run made and left empty would look like a disk that holds nothing.
    // Albums first: they lie in the disk folders.
    std::vector<std::string> made(m_newFolders.begin(), m_newFolders.end());
    std::sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const auto& folder : made)
        RemoveFolderIfEmpty(folder);
    m_host->ShowStatus("Abgebrochen");
    m_host->ShowPhase(TRunPhase::Done);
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
    TCopyOrder order{
        candidate.Path, JoinPath(folder, copyName), candidate.Bytes, m_newFolders.count(folder) > 0, {}, {}};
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
    // be copied; replacing it would lose that file. Its key tells on every
    // file system, whichever link or mount the source was reached through;
    // device and inode (MakeCopy) check again where they are stable.
    m_handedEntries.push_back(candidate.SourceIndex);
    if (std::binary_search(m_sourceKeys.begin(), m_sourceKeys.end(), m_fileKeys->OfName(folder, copyName)))
        m_workers->HandOutcome(std::move(order), TFsResult::Refused());
    else if (!order.Folder)
        m_workers->HandOutcome(std::move(order),
                               open != m_openFolders.end() && !open->second.Made.ok
                                   ? open->second.Made
                                   : TFsResult{.ok = false, .error = "no folder"});
    else
        m_workers->Hand(std::move(order));
    const std::string& dest = m_settings->DestinationPath;
    const std::string target = JoinPath(folder, copyName);
    m_copyInProgress = target.compare(0, dest.size(), dest) == 0 && target.size() > dest.size() + 1
        ? target.substr(dest.size() + 1)
        : target;
    // Named before the copies done meanwhile are taken back: taking them back
    // passes on chunk notes, and an observer may hold the job there.
    ReportProgress();
    RetireDoneCopies();
}

TFsResult TCopyJob::MakeCopy(const TCopyEnvironment& environment, const TCopyOrder& order,
                             const std::function<bool(std::int64_t)>& proceed)
{
    TCopyRequest request;
    std::optional<TContentHash> hash;
    if (environment.Verify)
        request.hash = &hash.emplace();
    request.expectedBytes = order.Bytes;
    request.mayReplace = [&environment](const TFileId& existing) {
        return !std::binary_search(environment.SourceFiles.begin(), environment.SourceFiles.end(), existing);
    };
    request.proceed = proceed;
    request.memo = &environment.Memo;
    request.targetFolderNew = order.FolderNew;
    request.flushEach = environment.FlushEach;
    request.folder = order.Folder.get();
    request.stageIn = order.Staged.get();
    if (environment.OneWriter)
        request.writerLock = &environment.WriterLock;
    TFsResult result = CopyFileReplacing(order.Source, order.Target, request);
    if (result.ok && hash)
        result.contentHash = hash->Digest(order.Bytes);
    if (!result.ok && result.code != 0 && !OutOfSpace(result)) {
        // Some drivers answer a full medium otherwise (fusefat: EPERM); the
        // user needs the real cause where the free space tells it.
        const TFreeSpace space = FreeSpaceOf(FolderOf(order.Target));
        if (space.FreeBytes >= 0 && space.FreeBytes < order.Bytes) {
            result.code = ENOSPC;
            result.error = SystemErrorText(ENOSPC);
        }
    }
    return result;
}

TFsResult TCopyJob::PlaceCopy(const TCopyOrder& order)
{
    const TCopyEnvironment& environment = *m_copyEnvironment;
    TCopyRequest request;
    request.mayReplace = [&environment](const TFileId& existing) {
        return !std::binary_search(environment.SourceFiles.begin(), environment.SourceFiles.end(), existing);
    };
    request.memo = &environment.Memo;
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
    const TFsResult inPlace = m_destination->StillInPlace();
    if (inPlace.ok)
        return false;
    m_lostReason = inPlace.error;
    return true;
}

std::unique_lock<std::mutex> TCopyJob::LockWriter()
{
    if (!m_oneWriter)
        return {};
    std::mutex& writerLock = m_copyEnvironment->WriterLock;
    if (!m_chunkObserver || !m_workers || m_workers->Count() == 1)
        return std::unique_lock<std::mutex>(writerLock);
    // A copy that holds the lock may wait for its chunk note to be seen
    // here: the notes are passed on while the job waits.
    std::unique_lock<std::mutex> lock(writerLock, std::try_to_lock);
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
    TFsResult& result = done.Outcome;
    // Outcomes come back in the order the copies were handed out.
    std::int32_t entry = -1;
    if (!m_handedEntries.empty()) {
        entry = m_handedEntries.front();
        m_handedEntries.pop_front();
    }
    if (OutOfSpace(result) && done.Overlapped && !StopRequested()) {
        // Copies made at the same time may have held the space this one
        // needed. Made alone, after those drawn before it, as a copy made one
        // after the other would have been, it may still fit.
        m_workers->WaitForAll();
        result = MakeCopy(*m_copyEnvironment, done.Order, [this, &done](std::int64_t written) {
            if (m_chunkObserver)
                m_chunkObserver(done.Order.Target, written);
            return !StopRequested();
        });
    }
    if (result.ok && done.Order.Staged) {
        // The hash was taken while the copy was written to its staging.
        const std::uint64_t contentHash = result.contentHash;
        result = PlaceCopy(done.Order);
        result.contentHash = contentHash;
    }
    if (result.stopped)
        return;
    ++m_filesDone;
    m_bytesDone += done.Order.Bytes;
    if (result.ok) {
        ++m_summary.Copied;
        m_summary.BytesCopied += done.Order.Bytes;
        if (m_settings->MakeAlbums) {
            // Copies are counted in the order of the draws, one album after the other.
            const std::string album = FolderOf(done.Order.Target);
            if (album != m_lastAlbum) {
                ++m_summary.Albums;
                m_lastAlbum = album;
            }
        }
        if (const auto folder = m_folderCopies.find(entry); folder != m_folderCopies.end())
            ++folder->second;
        if (m_settings->Verify) {
            done.Order.ContentHash = result.contentHash;
            // The read-back needs the copy's name only; the staging folder
            // goes as soon as the last copy has left it.
            done.Order.Staged.reset();
            done.Order.Folder.reset();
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
    ReportProgress();
}

void TCopyJob::OpenCopyFolder(const std::string& folder, const std::string& parent, TSpaceBudget& budget)
{
    budget.OpenFolder(folder, parent);
    TOpenFolder& open = m_openFolders[folder];
    open = {};
    // Made in the folder held open, never by a path that may lead
    // elsewhere by now; a destination that has gone ends the run instead.
    if (DestinationLost()) {
        open.Made = TFsResult{.ok = false, .error = m_lostReason};
        return;
    }
    const auto parentFolder = m_openFolders.find(parent);
    const TFolderRef parentHandle = parent == m_settings->DestinationPath ? m_destination
        : parentFolder != m_openFolders.end()                             ? parentFolder->second.Handle
                                                                          : nullptr;
    bool isNew = false;
    TFsResult made;
    if (parentHandle) {
        const auto writer = LockWriter();
        open.Handle = TFolderHandle::Create(*parentHandle, FileNameOf(folder), &isNew, made);
    } else {
        made = parentFolder != m_openFolders.end() ? parentFolder->second.Made
                                                   : TFsResult{.ok = false, .error = "no folder"};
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

void TCopyJob::NoteFailure(const std::string& what, const std::string& reason)
{
    if (m_firstFailure.empty())
        m_firstFailure = what + ": " + reason;
}

void TCopyJob::Run(const TJobSettings& settings, const TJobSources& sources, TJobHost& host)
{
    m_lastError.clear();
    try {
        // Checked at the door: the capacity table is read by index, and the
        // album count divides.
        std::string refusal;
        if (settings.MediumIndex < 0 || settings.MediumIndex >= kMediumCount)
            refusal = "Ungültiges Medium: " + std::to_string(settings.MediumIndex);
        else if (settings.MakeAlbums && (settings.TracksPerAlbum < 5 || settings.TracksPerAlbum > 50))
            refusal = "Ungültige Anzahl Tracks pro Album: " + std::to_string(settings.TracksPerAlbum) + " (5 bis 50)";
        if (refusal.empty()) {
            RunSteps(settings, sources, host);
            return;
        }
        // The same early end as for a destination that is no folder.
        m_summary = {};
        m_summary.Refused = true;
        host.EnableCopy(false);
        host.ShowStatus("Init");
        host.ShowPhase(TRunPhase::Init);
        host.SetProgressPosition(0);
        host.ShowWarning(refusal);
        host.EnableCopy(true);
        host.ShowStatus("Ungültige Einstellungen");
        host.ShowPhase(TRunPhase::Done);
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
        host.ShowPhase(TRunPhase::Done);
        host.EnableCopy(true);
    } catch (...) {}
}
