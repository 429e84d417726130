#pragma once
// The copies of a run on their way: the distribution hands each drawn copy
// in, the copy workers make it beside the next draws, and its outcome is
// counted in the order of the draws. Where one writer at a time keeps the
// clusters of a FAT or exFAT medium in order, copies are staged and put in
// place in the order of their numbers, a batch at a time, once their data
// is on the medium: these file systems write names and data back in the
// order of the sectors, so a stick pulled before would show the name with
// what the sectors held before. The pipeline also makes the disk
// and album folders in the destination held open, and watches whether the
// destination is still the one opened.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CopyJob.h"
#include "run/CandidatePool.h"
#include "run/CopyWorkers.h"
#include "run/Destination.h"
#include "run/Gathering.h"
#include "run/RunProgress.h"
#include "run/RunReport.h"
#include "run/SpaceBudget.h"
#include "system/Flush.h"
#include "system/FolderHandle.h"
#include "system/FsResult.h"
#include "system/MountTable.h"

class TCopyPipeline {
public:
    struct TInputs {
        std::vector<TFileId> SourceFiles;   // no copy may replace one of them
        std::vector<TTextHash> SourceKeys;  // nor a file whose key has one of these hashes
        std::int32_t FilesAll = 0;          // what the progress text counts
        std::int64_t BytesAll = 0;
    };
    // workers: copies made at the same time (1: on this thread); no copy
    // begins while pause is set. The copying's share of the bar goes to
    // meter; steps counts every copy taken back and named and the staging
    // folder's removal (TCopyJob::Steps). flush puts staged copies' data on
    // the medium before their names. Shows the first progress text.
    TCopyPipeline(const TJobSettings& settings, const TDestination& destination, TInputs inputs, TJobHost& host,
                  TRunReport& report, TRunMeter& meter, std::atomic<std::uint64_t>& steps, TFileSystemFlush& flush,
                  int workers, TCopyJob::TChunkObserver observer, std::shared_ptr<const std::atomic<bool>> stop,
                  std::shared_ptr<const std::atomic<bool>> pause);
    ~TCopyPipeline();
    TCopyPipeline(const TCopyPipeline&) = delete;
    TCopyPipeline& operator=(const TCopyPipeline&) = delete;

    // Whether copies wait in a staging folder, which takes room of its own.
    bool Stages() const { return m_staging != nullptr; }
    // The room the staging folder takes beyond its first unit while copies
    // wait in it for their names, on the file system space tells of.
    std::int64_t StagingRoom(const TFreeSpace& space) const;

    // Makes folder (a disk or album folder) in parent; a failure is named
    // once, and the copies into it fail as its consequence.
    void OpenFolder(const std::string& folder, const std::string& parent);
    // Hands in the copy of candidate as folder/copyName, and counts the
    // copies done meanwhile.
    void Copy(const TCandidate& candidate, const std::string& folder, const std::string& copyName);
    // Counts every copy handed in, and forgets the disk folder's folders.
    void EndDisk();
    // EndDisk, at the end of the copying.
    void Finish();
    // Gives the staged copies left their names, and the staging folder
    // goes: the last step before the final flush, or the end of a stop.
    void NameStagedCopies();
    // The first flush before names that failed; its copies were not named.
    const TFsResult& FlushFailure() const { return m_flushFailure; }

    // Whether the destination's path leads elsewhere now; not always: only
    // when the mounts changed or now and then.
    bool DestinationLost(bool always = true);
    const TJobText& LostReason() const { return m_lostReason; }

    // Whether the medium refused a copy for lack of space, also when made
    // alone: every later disk folder would be on the same medium, so
    // nothing more is tried.
    bool MediumFull() const { return !m_fullReason.Empty(); }
    const TJobText& FullReason() const { return m_fullReason; }  // the copy or folder refused, and why
    // The copies drawn and not tried, or refused for space, once the medium
    // was full.
    std::int32_t NotCopied() const { return m_notCopied; }

    const std::unordered_set<std::string>& NewFolders() const { return m_newFolders; }
    // The copies made, in the order of the draws, with their hashes.
    std::vector<TCopyOrder> TakeMadeCopies() { return std::move(m_madeCopies); }

private:
    // The copies named at once, after one flush of their data: few flushes,
    // and little lost to a pull.
    static constexpr std::int64_t kBatchBytes = std::int64_t{32} << 20;
    static constexpr std::size_t kBatchCopies = 128;

    struct TCopyEnvironment;
    static TFsResult MakeCopy(const TCopyEnvironment& environment, const TCopyOrder& order,
                              const std::function<bool(std::int64_t)>& proceed);
    // A staged copy, into its folder; a file in its way is set aside into aside.
    TFsResult PlaceCopy(const TCopyOrder& order, TStagedCopy& aside);
    void RetireDone();  // those done at the head, in the order they were drawn
    void RetireAll();   // waits for every copy handed in
    void Retire(TCopyWorkers::TDone done);
    void Count(TCopyWorkers::TDone& done);  // into the summary, in the order of the draws
    // The staged copies waiting for their names, and the outcomes drawn after
    // the first of them: flushed, named and counted in order.
    void NameWaiting();
    TFsResult FlushMedium();                       // keeps the first failure for the end
    TFsResult MakeAlone(const TCopyOrder& order);  // on this thread, after every copy under way
    void NoteFull(const std::string& what, const TJobText& reason);
    // The writer lock, on FAT and exFAT (a free lock elsewhere); none when
    // a stop came first, or with afterStop when it is not free within the
    // workers' grace after the stop.
    std::optional<std::unique_lock<std::mutex>> LockWriter(bool afterStop = false);
    void ReportProgress();
    bool StopRequested() const { return m_stop->load(std::memory_order_relaxed); }

    const TJobSettings& m_settings;
    const TDestination& m_destination;
    TJobHost& m_host;
    TRunReport& m_report;
    TRunMeter& m_meter;
    std::atomic<std::uint64_t>& m_steps;
    TFileSystemFlush& m_flush;
    TCopyJob::TChunkObserver m_observer;
    std::shared_ptr<const std::atomic<bool>> m_stop;
    std::vector<TTextHash> m_sourceKeys;  // sorted
    // What the copies read, shared with copies that a stop left behind.
    std::shared_ptr<TCopyEnvironment> m_environment;
    // The room the destination surely has, counted as the copies are handed
    // in: while a copy fits into it, copies made side by side all fit as
    // they would one after the other. From the first that does not (a medium
    // larger than the free space, after Ja), copies are made one at a time,
    // in the order of the draws, so any number of workers gives one result.
    std::optional<TSpaceBudget> m_sureRoom;
    bool m_alone = false;
    std::unique_ptr<TMountWatch> m_mountWatch;
    std::chrono::steady_clock::time_point m_lastPlaceCheck;
    TJobText m_lostReason;  // why the destination is no longer the one opened
    TJobText m_fullReason;  // the first refusal for space; empty: none
    std::int32_t m_notCopied = 0;
    struct TOpenFolder {
        TFolderRef Handle;
        TFsResult Made;  // why Handle is null
    };
    std::unordered_map<std::string, TOpenFolder> m_openFolders;  // of the current disk folder
    // The disk folder's two newest album folders, the only ones kept open.
    std::string m_newestAlbum;
    std::string m_olderAlbum;
    std::unordered_set<std::string> m_newFolders;  // disk and album folders this run made
    TFolderRef m_staging;                          // where copies wait to go into place in order
    std::vector<TCopyWorkers::TDone> m_waiting;    // for their names, in the order of the draws
    std::int64_t m_waitingBytes = 0;
    TFsResult m_flushFailure;
    std::vector<TCopyOrder> m_madeCopies;  // for the read-back
    std::string m_lastAlbum;               // the album folder of the last copy written
    std::string m_lastDisk;                // the disk folder of the last copy written
    // What the progress text counts: all that the distribution may copy, and
    // what of it is done (copied or failed).
    std::int32_t m_filesAll = 0;
    std::int64_t m_bytesAll = 0;
    std::int32_t m_filesDone = 0;
    std::int64_t m_bytesDone = 0;
    std::string m_copyInProgress;  // the last copy handed in, below the destination
    std::chrono::steady_clock::time_point m_copyStart;
    TTimeLeft m_timeLeft;
    std::unique_ptr<TCopyWorkers> m_workers;
};
