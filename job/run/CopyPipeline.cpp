#include "run/CopyPipeline.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

#include "system/ContentHash.h"
#include "system/FileCopy.h"
#include "system/Leftovers.h"
#include "system/Volume.h"
#include "system/Paths.h"
#include "threads/Pause.h"

// What a copy needs of its run: the sources it may not replace and what the
// copies learnt about the destination.
struct TCopyPipeline::TCopyEnvironment {
    std::vector<TFileId> SourceFiles;  // sorted
    mutable TCopyMemo Memo;
    bool FlushEach = false;
    bool OneWriter = false;
    mutable std::mutex WriterLock;  // held while a copy's data is written, where OneWriter
    bool Verify = false;            // hash the bytes copied, for the read-back
    std::shared_ptr<const std::atomic<bool>> Stop;
    std::shared_ptr<const std::atomic<bool>> Pause;  // no copy begins while it is set
    // Set by a copy the medium refused for lack of space: the copies not
    // begun yet are not tried until the job knows whether it is full.
    mutable std::atomic<bool> Full{false};
};

TCopyPipeline::TCopyPipeline(const TJobSettings& settings, const TDestination& destination, TInputs inputs,
                             TJobHost& host, TRunReport& report, TRunMeter& meter, std::atomic<std::uint64_t>& steps,
                             TFileSystemFlush& flush, int workers, TCopyJob::TChunkObserver observer,
                             std::shared_ptr<const std::atomic<bool>> stop,
                             std::shared_ptr<const std::atomic<bool>> pause)
    : m_settings(settings),
      m_destination(destination),
      m_host(host),
      m_report(report),
      m_meter(meter),
      m_steps(steps),
      m_flush(flush),
      m_observer(std::move(observer)),
      m_stop(std::move(stop)),
      m_sourceKeys(std::move(inputs.SourceKeys)),
      m_filesAll(inputs.FilesAll),
      m_bytesAll(inputs.BytesAll)
{
    m_copyStart = std::chrono::steady_clock::now();
    ReportProgress();
    std::sort(inputs.SourceFiles.begin(), inputs.SourceFiles.end());
    std::sort(m_sourceKeys.begin(), m_sourceKeys.end());
    auto environment = std::make_shared<TCopyEnvironment>();
    environment->SourceFiles = std::move(inputs.SourceFiles);
    environment->FlushEach = destination.FlushEachCopy;
    environment->OneWriter = destination.OneWriter;
    environment->Verify = settings.Verify;
    environment->Stop = m_stop;
    environment->Pause = std::move(pause);
    m_environment = environment;
    m_lastPlaceCheck = std::chrono::steady_clock::now();
    m_mountWatch = std::make_unique<TMountWatch>();
    if (destination.OneWriter) {
        // The copies are written in a hidden folder of the run and moved
        // into their folder in the order of their numbers, so a folder only
        // gains entries at its end and players play 001 first. Where it
        // cannot be made, they are written in place, out of order at worst.
        RemoveLeftoverTemps(*destination.Folder);
        // What a killed run left goes from the medium before the copies take
        // its room, which the leftovers would otherwise still name.
        FlushMedium();
        TFsResult why;
        m_staging = TFolderHandle::CreateStaging(destination.Folder, why);
    }
    // Measured once the staging folder has taken its room.
    if (const TFreeSpace space = FreeSpaceOf(settings.DestinationPath); space.FreeBytes >= 0)
        m_sureRoom = TSpaceBudget::Allocated(space);
    // The draws, names and folders are made by the distribution, in order;
    // the workers only move bytes, and their outcomes are counted in the
    // order of the draws.
    m_workers = std::make_unique<TCopyWorkers>(
        workers,
        [environment](const TCopyOrder& order, const std::function<bool(std::int64_t)>& proceed) {
            WaitWhilePaused(*environment->Pause, *environment->Stop);
            if (environment->Stop->load(std::memory_order_relaxed) || environment->Full.load())
                return TFsResult::Stopped();
            TFsResult result = MakeCopy(*environment, order, proceed);
            if (OutOfSpace(result))
                environment->Full.store(true);
            return result;
        },
        m_observer, m_stop);
}

TCopyPipeline::~TCopyPipeline() = default;

std::int64_t TCopyPipeline::StagingRoom(const TFreeSpace& space) const
{
    // The copies waiting for their names and those handed to the workers,
    // each under a temporary name as long as a process and count make it.
    const auto entries = static_cast<std::int64_t>(kBatchCopies + m_workers->Limit());
    return FolderRoomFor(entries, ".vantrel-4194304-9999999", space);
}

void TCopyPipeline::ReportProgress()
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_copyStart).count();
    // At the rate the medium takes the copies so far: the flush and the
    // read-back move bytes through it too.
    const std::int64_t secondsLeft = m_timeLeft.Update(elapsed, m_bytesDone, m_meter.WorkBytes());
    m_host.ShowProgressText(ProgressText(m_filesDone, m_filesAll, m_bytesDone, m_bytesAll, secondsLeft),
                            m_copyInProgress);
}

void TCopyPipeline::Copy(const TCandidate& candidate, const std::string& folder, const std::string& copyName)
{
    TCopyOrder order{
        candidate.Path, JoinPath(folder, copyName), candidate.Bytes, m_newFolders.count(folder) > 0, {}, {}};
    const auto open = m_openFolders.find(folder);
    if (open != m_openFolders.end())
        order.Folder = open->second.Handle;
    if (m_staging)
        order.Staged = std::make_shared<TStagedCopy>(m_staging);
    m_alone = m_alone || (m_sureRoom && !m_sureRoom->Take(candidate.Bytes, folder, copyName));
    if (m_alone && m_workers->Count() > 1) {
        RetireAll();
        order.Alone = true;
    }
    if (m_workers->Full()) {
        m_workers->WaitForRoom();
        RetireDone();
    }
    // A destination inside a source folder can meet a file still waiting to
    // be copied; replacing it would lose that file. Its key tells on every
    // file system, whichever link or mount the source was reached through;
    // device and inode (MakeCopy) check again where they are stable.
    if (std::binary_search(m_sourceKeys.begin(), m_sourceKeys.end(),
                           TextHashOf(m_destination.FileKeys->OfName(folder, copyName))))
        m_workers->HandOutcome(std::move(order), TFsResult::Refused());
    else if (!order.Folder)
        m_workers->HandOutcome(std::move(order),
                               open != m_openFolders.end() && !open->second.Made.ok
                                   ? open->second.Made
                                   : TFsResult::Failed(TFsError::Other, TJobText::Words("no folder")));
    else
        m_workers->Hand(std::move(order));
    const std::string& dest = m_settings.DestinationPath;
    const std::string target = JoinPath(folder, copyName);
    m_copyInProgress = target.compare(0, dest.size(), dest) == 0 && target.size() > dest.size() + 1
        ? target.substr(dest.size() + 1)
        : target;
    // Named before the copies done meanwhile are taken back: taking them back
    // passes on chunk notes, and an observer may hold the job there.
    ReportProgress();
    RetireDone();
}

TFsResult TCopyPipeline::MakeCopy(const TCopyEnvironment& environment, const TCopyOrder& order,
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
    if (result.kind == TFsError::Other)
        result = NoSpaceWhereFull(std::move(result), FreeSpaceOf(FolderOf(order.Target)).FreeBytes, order.Bytes);
    return result;
}

TFsResult TCopyPipeline::MakeAlone(const TCopyOrder& order)
{
    m_workers->WaitForAll();
    return MakeCopy(*m_environment, order, [this, &order](std::int64_t written) {
        if (m_observer)
            m_observer(order.Target, written);
        return !StopRequested();
    });
}

void TCopyPipeline::NoteFull(const std::string& what, const TJobText& reason)
{
    if (m_fullReason.Empty())
        m_fullReason = TJobText::Verbatim(what + ": ") + reason;
}

TFsResult TCopyPipeline::PlaceCopy(const TCopyOrder& order, TStagedCopy& aside)
{
    const TCopyEnvironment& environment = *m_environment;
    TCopyRequest request;
    request.mayReplace = [&environment](const TFileId& existing) {
        return !std::binary_search(environment.SourceFiles.begin(), environment.SourceFiles.end(), existing);
    };
    request.memo = &environment.Memo;
    request.targetFolderNew = order.FolderNew;
    request.folder = order.Folder.get();
    request.setAside = &aside;
    return PlaceStagedCopy(*order.Staged, order.Target, request);
}

bool TCopyPipeline::DestinationLost(bool always)
{
    if (!m_lostReason.Empty())
        return true;
    // Before each folder; before a copy when mounts have changed, or now and
    // then: a look at the path may cost a round trip to a FUSE driver.
    const auto now = std::chrono::steady_clock::now();
    const bool mountsChanged = m_mountWatch && m_mountWatch->Changed();
    if (!always && !mountsChanged && now - m_lastPlaceCheck < std::chrono::milliseconds(50))
        return false;
    m_lastPlaceCheck = now;
    const TFsResult inPlace = m_destination.Folder->StillInPlace();
    if (inPlace.ok)
        return false;
    m_lostReason = inPlace.Reason();
    return true;
}

std::optional<std::unique_lock<std::mutex>> TCopyPipeline::LockWriter(bool afterStop)
{
    std::unique_lock<std::mutex> lock;
    if (!m_destination.OneWriter)
        return lock;
    lock = std::unique_lock<std::mutex>(m_environment->WriterLock, std::defer_lock);
    std::optional<std::chrono::steady_clock::time_point> giveUp;
    // A copy that holds the lock may wait for its chunk note to be seen
    // here: the notes are passed on while the job waits. It may also wait
    // for a source that stopped answering, which a stop does not wait for.
    const bool passNotes = m_observer && m_workers && m_workers->Count() > 1;
    // Polled rather than waited for with a time-out: the thread sanitizer
    // of our compiler does not see a timed mutex's lock and reports its
    // unlock as a fault. The workers ask for the lock only for orders this
    // thread handed in, so it is free again once they are done.
    while (!lock.try_lock()) {
        if (StopRequested()) {
            // The copies under way stop at their next chunk; one blocked in
            // its source is waited for no longer than the workers wait.
            if (!afterStop)
                return std::nullopt;
            const auto now = std::chrono::steady_clock::now();
            if (!giveUp)
                giveUp = now + TCopyWorkers::kStopGrace;
            if (now > *giveUp)
                return std::nullopt;
        }
        if (passNotes)
            m_workers->OldestDone();
        std::this_thread::sleep_for(std::chrono::milliseconds(passNotes ? 1 : 5));
    }
    return lock;
}

void TCopyPipeline::RetireDone()
{
    while (m_workers->OldestDone())
        Retire(m_workers->TakeOldest());
}

void TCopyPipeline::RetireAll()
{
    while (m_workers->Pending())
        Retire(m_workers->TakeOldest());
}

void TCopyPipeline::EndDisk()
{
    RetireAll();
    m_openFolders.clear();
    m_newestAlbum.clear();
    m_olderAlbum.clear();
}

void TCopyPipeline::Finish()
{
    EndDisk();
}

void TCopyPipeline::NameStagedCopies()
{
    NameWaiting();
    m_staging.reset();  // the staging folder goes before the final flush
    m_steps.fetch_add(1, std::memory_order_relaxed);
}

void TCopyPipeline::NameWaiting()
{
    if (m_waiting.empty())
        return;
    std::vector<TCopyWorkers::TDone> waiting = std::exchange(m_waiting, {});
    m_waitingBytes = 0;
    // The data first: a name that reaches the medium before its copy's data
    // shows, after a pull, whatever those sectors held before.
    const TFsResult data = FlushMedium();
    {
        // A new entry may take a cluster, which must not land between those
        // of a copy being written. After a stop too: the copies made stay.
        const auto writer = LockWriter(true);
        if (!writer)
            return;  // they go with the staging folder
        // A file a copy replaces waits aside, its room kept, until the new
        // name is on the medium: replaced at once, its room could be freed on
        // the medium first, under a name that still stands.
        std::vector<std::unique_ptr<TStagedCopy>> replaced;
        for (TCopyWorkers::TDone& done : waiting) {
            TFsResult& result = done.Outcome;
            if (result.ok && done.Order.Staged) {
                // The hash was taken while the copy was written to its staging.
                const std::uint64_t contentHash = result.contentHash;
                auto aside = std::make_unique<TStagedCopy>(m_staging);
                result = data.ok ? PlaceCopy(done.Order, *aside) : data;
                result.contentHash = contentHash;
                if (aside->Holds())
                    replaced.push_back(std::move(aside));
                m_steps.fetch_add(1, std::memory_order_relaxed);
            }
            Count(done);
        }
        if (!replaced.empty()) {
            // The writers wait: the room freed must not take a new copy's
            // data before the names that left it are on the medium.
            FlushMedium();
            replaced.clear();
            FlushMedium();
        }
    }
    ReportProgress();
}

void TCopyPipeline::Retire(TCopyWorkers::TDone done)
{
    m_steps.fetch_add(1, std::memory_order_relaxed);
    TFsResult& result = done.Outcome;
    if (!MediumFull() && !StopRequested()) {
        // Copies made at the same time may have held the space this one
        // needed. Made alone, after those drawn before it, as a copy made one
        // after the other would have been, it may still fit. The copies held
        // back meanwhile are made alone too, until one is refused again.
        if ((OutOfSpace(result) && done.Overlapped && !done.Order.Alone) || result.kind == TFsError::Stopped) {
            result = MakeAlone(done.Order);
            if (!OutOfSpace(result))
                m_environment->Full.store(false);
        }
        if (OutOfSpace(result))
            NoteFull(done.Order.Target, result.Reason());
    }
    if (MediumFull() && !result.ok && (OutOfSpace(result) || result.kind == TFsError::Stopped) && !StopRequested()) {
        // Refused for space, or not tried once the medium was full: counted
        // once, as a file not copied.
        ++m_notCopied;
        return;
    }
    if (result.kind == TFsError::Stopped)
        return;
    ++m_filesDone;
    m_bytesDone += done.Order.Bytes;
    m_meter.Copied(m_bytesDone);
    if ((result.ok && done.Order.Staged) || !m_waiting.empty()) {
        // Named with the next batch; the outcomes drawn after it wait with it,
        // so every copy is counted in the order of the draws.
        m_waitingBytes += result.ok ? done.Order.Bytes : 0;
        m_waiting.push_back(std::move(done));
        if (m_waitingBytes >= kBatchBytes || m_waiting.size() >= kBatchCopies)
            NameWaiting();
    } else {
        Count(done);
    }
    ReportProgress();
}

TFsResult TCopyPipeline::FlushMedium()
{
    const TFsResult flushed = m_flush.Flush();
    if (!flushed.ok && m_flushFailure.ok)
        m_flushFailure = flushed;
    return flushed;
}

void TCopyPipeline::Count(TCopyWorkers::TDone& done)
{
    const TFsResult& result = done.Outcome;
    TRunSummary& summary = m_report.Summary();
    if (result.ok) {
        ++summary.Copied;
        summary.BytesCopied += done.Order.Bytes;
        // Copies are counted in the order of the draws, one folder after the
        // other: a disk or album folder counts once it holds a copy.
        const std::string folder = FolderOf(done.Order.Target);
        const std::string disk = m_settings.MakeAlbums ? FolderOf(folder) : folder;
        if (disk != m_lastDisk) {
            ++summary.Disks;
            m_lastDisk = disk;
        }
        if (m_settings.MakeAlbums && folder != m_lastAlbum) {
            ++summary.Albums;
            m_lastAlbum = folder;
        }
        if (m_settings.Verify) {
            done.Order.ContentHash = result.contentHash;
            // The read-back needs the copy's name only; the staging folder
            // goes as soon as the last copy has left it.
            done.Order.Staged.reset();
            done.Order.Folder.reset();
            m_madeCopies.push_back(std::move(done.Order));
        }
    } else {
        ++summary.Failed;
        if (result.kind == TFsError::Refused)
            m_report.NoteFailure(done.Order.Target, TJobText::Words("Ziel ist eine der Quelldateien"));
        else if (result.kind == TFsError::Changed)
            m_report.NoteFailure(done.Order.Target, TJobText::Words("Datei hat sich seit dem Einlesen geändert"));
        else
            m_report.NoteFailure(done.Order.Target, result.Reason());
    }
}

void TCopyPipeline::OpenFolder(const std::string& folder, const std::string& parent)
{
    if (parent != m_settings.DestinationPath) {
        // A disk folder of thousands of albums must not hold a handle for
        // each. The draw that opens an album may still go into the one before
        // it; the copies handed in hold their folder themselves.
        if (!m_olderAlbum.empty())
            m_openFolders.erase(m_olderAlbum);
        m_olderAlbum = std::exchange(m_newestAlbum, folder);
    }
    if (m_sureRoom)
        m_sureRoom->OpenFolder(folder, parent);
    TOpenFolder& open = m_openFolders[folder];
    open = {};
    // Made in the folder held open, never by a path that may lead
    // elsewhere by now; a destination that has gone ends the run instead.
    if (DestinationLost()) {
        open.Made = TFsResult::Failed(TFsError::Other, m_lostReason);
        return;
    }
    const auto parentFolder = m_openFolders.find(parent);
    const TFolderRef parentHandle = parent == m_settings.DestinationPath ? m_destination.Folder
        : parentFolder != m_openFolders.end()                            ? parentFolder->second.Handle
                                                                         : nullptr;
    bool isNew = false;
    TFsResult made;
    if (parentHandle) {
        const auto writer = LockWriter();
        if (!writer) {
            open.Made = TFsResult::Stopped();  // no copy goes into it
            return;
        }
        open.Handle = TFolderHandle::Create(*parentHandle, FileNameOf(folder), &isNew, made);
    } else {
        made = parentFolder != m_openFolders.end() ? parentFolder->second.Made
                                                   : TFsResult::Failed(TFsError::Other, TJobText::Words("no folder"));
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
        RetireAll();
        if (OutOfSpace(made))
            NoteFull(folder, made.Reason());
        else
            m_report.NoteFailure(folder, made.Reason());
        return;
    }
    RemoveLeftoverTemps(*open.Handle);
}
