#pragma once
// The copy job's face, all that the window, the driver and the tests
// include: one Copy command gathers the selected source files into a pool and
// draws them at random into numbered disk (and album) folders. Plain C++, no
// Qt: the run reads the window's sources through TJobSources and tells it
// what happens through TJobHost, in texts a host may translate (TJobText).

#include <atomic>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/JobText.h"

// The inputs of one run, read from the window when Copy is pressed.
struct TJobSettings {
    std::string DestinationPath;   // folder under which Disk001, ... are made
    std::int32_t MediumIndex = 0;  // row of kMedia, 0 to kMediumCount - 1
    bool MakeAlbums = false;
    std::int32_t TracksPerAlbum = 5;  // 5 to 50; read only when MakeAlbums is set
    bool Verify = true;               // read every copy back from the medium after the flush
    bool MusicOnly = true;            // a selected folder stands for the music files below it alone
};

// What a medium is, for the image the window shows beside it.
enum class TMediumKind { Disc, Flash, FreeSpace };

// One row of the medium table: the window's list Size shows the rows in
// this order, and MediumIndex names one.
struct TMedium {
    const char* Label;   // as the list shows it
    std::int64_t Bytes;  // a disk folder's room; 0 for FreeSpace, measured at each run's start
    TMediumKind Kind;
};

// The discs keep about 1 % below what the smaller disc of their kind holds.
inline constexpr TMedium kMedia[] = {
    {"74 min / 650 MB", 676331520, TMediumKind::Disc},
    {"80 min / 700 MB", 728760320, TMediumKind::Disc},
    {"32 MB", 33554432, TMediumKind::Flash},
    {"64 MB", 67108864, TMediumKind::Flash},
    // 4,440 MiB, 99 % of a DVD+R's 2,295,104 sectors
    {"DVD / 4.7 GB", 4655677440, TMediumKind::Disc},
    // 8,060 MiB, 99 % of a DVD-R DL's 4,171,712 sectors
    {"DVD DL / 8.5 GB", 8451522560, TMediumKind::Disc},
    // 23,630 MiB, 99 % of a BD-R's 12,219,392 sectors
    {"BD / 25 GB", 24777850880, TMediumKind::Disc},
    {"Free space at destination", 0, TMediumKind::FreeSpace},
};
inline constexpr std::int32_t kMediumCount = static_cast<std::int32_t>(std::size(kMedia));

// The bytes of the table's row index, 0 to kMediumCount - 1.
constexpr std::int64_t MediumCapacity(std::int32_t index)
{
    return kMedia[index].Bytes;
}

// One entry of a source list: a file, or a folder that stands for every
// file below it. The driver and the tests keep their lists so.
struct TSourceEntry {
    std::string Path;
    bool Selected = false;
};

// What the run reads: the source list as it stood when Copy was pressed. The
// run calls it on its own thread; nothing changes it meanwhile but the run's
// own deselections, which a host may show here at once.
class TJobSources {
public:
    virtual ~TJobSources() = default;
    virtual std::int32_t SourceCount() const = 0;  // entries, selected or not
    virtual bool IsSourceSelected(std::int32_t index) const = 0;
    virtual std::string SourcePath(std::int32_t index) const = 0;  // full path of the entry
    // Orders the names of one folder as the source list would show them, for
    // the walk of a selected folder; by default in natural order.
    virtual void OrderNames(std::vector<std::string>& names) const;
};

// Where a run is, for a view that acts on it rather than on the status text.
enum class TRunPhase {
    Init,       // checking the settings and the destination
    Gathering,  // reading the selection and measuring its files
    Copying,    // drawing and copying
    Flushing,   // the file system writes the copies out; a stop cannot cut it short
    Checking,   // reading the copies back from the medium
    Done,       // ended, however it ended
};

// The answers to the question before a run writes into disk folders that
// hold files already.
enum class TRefillAnswer {
    Stop,     // write nothing; also a question closed unanswered
    Add,      // the new copies go beside the earlier ones, numbered from 001 again
    Replace,  // the copies earlier runs left are removed first
};

// What the run tells the user and asks: the window's controls and boxes. A
// host may carry a call out later, in the order the run made them (the
// window's runner hands them to its own thread); the boxes and questions
// return only once they are closed or answered. Every text is the job's
// words with their parts (TJobText): a host shows Text() or its translation.
class TJobHost {
public:
    virtual ~TJobHost() = default;
    virtual void EnableCopy(bool enabled) = 0;            // enables or disables Copy
    virtual void ShowStatus(const TJobText& text) = 0;    // replaces the status line
    virtual void ShowPhase(TRunPhase phase) = 0;          // after the status that names it
    virtual void RepaintWindow() = 0;                     // paints now, takes no input
    virtual void SetProgressMax(std::int32_t count) = 0;  // minimum stays 0
    virtual void SetProgressPosition(std::int32_t position) = 0;
    virtual void ShowInformation(const TJobText& text) = 0;  // modal; returns when closed
    virtual void ShowWarning(const TJobText& text) = 0;      // modal; returns when closed
    // Modal question with "Ja" and "Nein"; true for Ja. Returns when answered.
    virtual bool AskConfirmation(const TJobText& text) = 0;
    // Modal question with "Ersetzen", "Hinzufügen" and "Abbrechen", asked
    // about disk folders that hold files already. Returns when answered.
    virtual TRefillAnswer AskReplaceOrAdd(const TJobText& text) = 0;
    // The bar's short text while copies go on, and the copy in progress (for
    // its tool tip). Called for every copy: a host shows them at its own pace.
    virtual void ShowProgressText(const TJobText& text, const std::string& copyInProgress) = 0;
    // What the run made, in place of the progress text; once, at its end.
    virtual void ShowResult(const TJobText& text) = 0;
    // The entry of the sources no longer goes onto the medium; it stays in the list.
    virtual void DeselectSource(std::int32_t index) = 0;
};

// What the last run did, for the driver and the tests; the window shows none of it.
struct TRunSummary {
    std::int32_t Copied = 0;          // copies written
    std::int32_t Deselected = 0;      // selected files that could never be placed, and unreadable folders
    std::int32_t NotMusic = 0;        // files below selected folders left out as no music
    std::int32_t Unplaced = 0;        // files not drawn: the medium was full or went; they stay selected
    std::int32_t Failed = 0;          // copies drawn but not written
    std::int32_t Disks = 0;           // disk folders that got a copy
    std::int32_t Albums = 0;          // album folders that got a copy
    std::int64_t BytesCopied = 0;     // of the copies written
    bool FlushFailed = false;         // the medium reported a failed write at the end
    bool DestinationLost = false;     // the destination folder went away during the run
    bool MediumFull = false;          // the medium refused a copy for lack of space; nothing more was tried
    bool Stopped = false;             // ended early by RequestStop
    bool Declined = false;            // a question before copying was answered Nein (or Abbrechen)
    std::int32_t Replaced = 0;        // copies of earlier runs removed before copying (Ersetzen)
    bool ReplaceFailed = false;       // one of them could not be removed; nothing was copied
    bool Refused = false;             // ended before anything was done: settings or destination unusable
    std::int32_t Differing = 0;       // copies the medium gave back otherwise (also in Failed, not in Copied)
    std::int64_t DataLostAfter = -1;  // bytes of the run the medium kept before it lost data; -1: no such point
    bool ComparedWithCache = false;   // the read-back could not reach the medium: it got what the system holds
    bool Finished = false;            // ended "Fertig": nothing to warn of, the medium holds what the run made
};

// The run's own, which the face names but does not include.
struct TDestination;
struct TEarlierCopies;

class TCopyJob {
public:
    // Runs one Copy command over sources to its end; reports only through
    // host, never throws.
    // Settings out of their ranges are refused with a warning before anything
    // else happens. An error from inside the run (no memory, a host that
    // throws) ends it: Copy is enabled again where the host still answers,
    // and LastError tells what happened.
    void Run(const TJobSettings& settings, const TJobSources& sources, TJobHost& host);

    // Why the last run ended by an error; empty when it did not.
    const std::string& LastError() const { return m_lastError; }

    // Test seam: a fixed seed makes the draws repeatable. Without it every run
    // seeds from the clock.
    void SetSeed(std::optional<std::uint64_t> seed) { m_fixedSeed = seed; }

    const TRunSummary& LastRun() const { return m_summary; }

    // Ends the run at the next file or the next chunk of the copy in
    // progress, whose partial file is removed; no further box is shown. Safe
    // from any thread and from a signal handler. Every later run of this job
    // ends at once, too.
    void RequestStop() { m_stopRequested->store(true, std::memory_order_relaxed); }

    // Holds the run while the user is asked whether to stop: no candidate is
    // drawn and no copy or read-back begins (one under way goes on) until
    // RequestPause(false); a stop still ends it. Safe from any thread.
    void RequestPause(bool pause) { m_pauseRequested->store(pause, std::memory_order_relaxed); }

    // How far the run has come, for a watch on another thread: the count
    // grows with every copy taken back, after a stop too, and with every
    // step of the clean-up a stop leaves (the staging folder, each empty
    // folder removed). A stopped run whose count stands still is held where
    // the stop cannot reach; one whose count moves is still cleaning up.
    // Shared, so a watch may read it after the job has gone.
    std::shared_ptr<const std::atomic<std::uint64_t>> Steps() const { return m_steps; }

    // Test seam: called as each copy goes on, with its target and the bytes
    // written so far. Always on the thread that runs Run, one call at a
    // time; the copy waits for it, others may go on meanwhile.
    using TChunkObserver = std::function<void(const std::string& target, std::int64_t written)>;
    void SetChunkObserver(TChunkObserver observer) { m_chunkObserver = std::move(observer); }

    // How many copies are made at the same time: 0 (the default) as many as
    // suit the machine, 1 one after the other, on the thread that runs Run.
    // Names, folders, messages and progress are the same for every count.
    void SetCopyWorkers(int count) { m_copyWorkers = count; }
    static int AutomaticCopyWorkers();

private:
    void RunSteps(const TJobSettings& settings, const TJobSources& sources, TJobHost& host);
    // The questions before writing, and what Ersetzen removes; false when the run ended.
    bool DestinationConfirmed(const TJobSettings& settings, const TEarlierCopies& earlier, TDestination& destination,
                              TJobHost& host);
    bool EarlierCopiesRemoved(const TJobSettings& settings, TDestination& destination, TJobHost& host);
    bool Confirmed(const TJobText& question, TJobHost& host);
    void EndDeclined(TJobHost& host);  // a question answered Nein or Abbrechen
    // Ends a stopped run: the folders it made and left empty go; copied:
    // the copying had begun, and the bar tells what it made.
    void EndStopped(std::vector<std::string> newFolders, bool copied, TJobHost& host);
    int CopyWorkers() const { return m_copyWorkers > 0 ? m_copyWorkers : AutomaticCopyWorkers(); }
    bool StopRequested() const { return m_stopRequested->load(std::memory_order_relaxed); }

    std::optional<std::uint64_t> m_fixedSeed;
    TChunkObserver m_chunkObserver;
    int m_copyWorkers = 0;
    TRunSummary m_summary;
    std::string m_lastError;
    // Shared with copies that a stop left behind, which may outlive the job.
    const std::shared_ptr<std::atomic<bool>> m_stopRequested = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> m_pauseRequested = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<std::uint64_t>> m_steps = std::make_shared<std::atomic<std::uint64_t>>(0);
};
