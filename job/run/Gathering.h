#pragma once
// The first phase of a run: reads the selection from the sources, measures
// its files (those below selected folders too) on a few probing threads and
// takes into the pool what an empty disk folder can hold (below a folder,
// with MusicOnly, music files alone); a selected entry of which nothing could
// ever be placed loses its selection. Writes nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CopyJob.h"
#include "run/CandidatePool.h"
#include "run/Destination.h"
#include "run/RunProgress.h"
#include "run/SpaceBudget.h"
#include "system/ContentHash.h"
#include "system/FileId.h"
#include "system/SourceWalk.h"
#include "threads/SliceCrew.h"

// What the probing threads find of one file.
struct TProbe {
    std::int64_t Size = -1;
    TFileId Id;
    std::string SortKey;                    // the pool's collation key, for a file it may take
    std::string LinkTarget;                 // the file it leads to when the path is a link
    const TWalkedFolder* Folder = nullptr;  // where the walk found it, if it did
};

// A file that lost its selection, and why, for the box that names the first few.
struct TDeselection {
    std::string Name;  // the file's name
    TJobText Reason;   // "leer", "nicht lesbar", "zu groß für das Medium"
};

// What the gathering hands on to the copying.
struct TGathered {
    TCandidatePool Pool;
    std::int64_t PoolBytes = 0;
    std::vector<TFileId> SourceFiles;           // of the candidates: no copy may replace one of them
    std::vector<TTextHash> SourceKeys;          // their file keys' hashes: nor a file at one of these
    std::int32_t Deselected = 0;                // entries and files that lost their selection, unreadable folders
    std::int32_t NotMusic = 0;                  // files below selected folders left out as no music
    std::string FirstUnreadable;                // the first folder that could not be read; empty: none
    std::vector<TDeselection> FirstDeselected;  // the first kNamedDeselections files deselected
    std::string FirstDiskFolder;                // the first selected folder that is one of the run's disk folders
};

inline constexpr std::size_t kNamedDeselections = 3;

// The information box after a run whose gathering deselected files: their
// count, the first few by name with the reason, the first unreadable folder
// and the first selected disk folder of the run.
TJobText DeselectionText(const TGathered& gathered);

class TGathering {
public:
    // The bar's share of the gathering goes to meter; pause holds it
    // between two batches.
    TGathering(const TJobSettings& settings, const TDestination& destination, const TJobSources& sources,
               TJobHost& host, TRunMeter& meter, const std::atomic<bool>& stop, const std::atomic<bool>& pause);
    ~TGathering();
    TGathering(const TGathering&) = delete;
    TGathering& operator=(const TGathering&) = delete;

    // Gathers once; a stop ends it between two batches of entries or files,
    // and leaves the selection of what it has not reached as it was.
    TGathered Run();

private:
    // Takes a measured file into the pool; false, with the file named
    // among the first deselected, when it cannot be placed.
    bool TakeProbed(std::string& path, TProbe& probe, std::int32_t entry);
    // Why a file of size cannot be placed; empty when it can.
    TJobText Unplaceable(const std::string& path, std::int64_t size) const;
    void GatherFolder(std::int32_t entry, const std::string& folder);
    // Takes every file that is no music out of files, counted; the rest keep their order.
    std::int32_t LeaveOutNotMusic(std::vector<std::string>& files);
    std::set<TFileId> DiskFolderIds() const;
    void CountFound(const TSourceWalk::TProgress& counts);  // into the bar's end
    void Step();                                            // one entry, folder or file further
    bool StopRequested() const { return m_stop.load(std::memory_order_relaxed); }

    const TJobSettings& m_settings;
    const TDestination& m_destination;
    const TJobSources& m_sources;
    TJobHost& m_host;
    TRunMeter& m_meter;
    const std::atomic<bool>& m_stop;
    const std::atomic<bool>& m_pause;
    // Every file is tried against an empty disk folder, with the room the
    // copies of earlier runs take (Ersetzen frees it): what does not fit
    // there fits nowhere.
    TSpaceBudget m_emptyDisk;
    std::string m_copyFolder;             // of the first copy: the first disk or album folder
    bool m_makeKeys = false;              // the pool's collation keys, made on the probing threads
    std::unique_ptr<TSourceWalk> m_walk;  // made at the first selected folder
    std::set<TFileId> m_diskFolders;      // of the destination, read with the first selected folder
    TFileIdSet m_reached;                 // files taken or tried: a file reached twice is one source
    // The bar's share: one step per entry, per folder walked and per file
    // found below a selected folder; its end grows as the walk finds more.
    std::int32_t m_progressEnd = 0;
    std::int32_t m_progressPosition = 0;
    std::int32_t m_walkFound = 0;  // folders and files the walk had found when last counted
    TSliceCrew m_probers;          // beside the job's thread
    TGathered m_gathered;
};
