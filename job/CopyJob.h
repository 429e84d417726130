#pragma once
// One Copy command: gathers the selected source files into a pool and draws
// them at random into numbered disk (and album) folders. Plain C++, no Qt: the
// job talks to the window only through TJobHost.

#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "CandidatePool.h"
#include "FileId.h"

// The inputs of one run, read from the window when Copy is pressed.
struct TJobSettings {
    std::string DestinationPath;      // folder under which Disk001, ... are made
    std::int32_t MediumIndex = 0;     // row of MediumCapacity, 0 to 3
    bool MakeAlbums = false;
    std::int32_t TracksPerAlbum = 5;  // 5 to 50; read only when MakeAlbums is set
};

// Bytes per medium, in the order of the window's medium list.
inline constexpr std::int32_t MediumCapacity[4] = {
    676331520,  // "74 min / 650 MB"
    728760320,  // "80 min / 700 MB"
    33554432,   // "32 MB"
    67108864,   // "64 MB"
};

// One entry of the source file list as the job sees it.
struct TSourceEntry {
    std::string Path;
    bool Selected = false;
};

// Everything the job needs from the window. Every call has finished when it returns.
class TJobHost {
public:
    virtual ~TJobHost() = default;
    virtual void EnableCopy(bool enabled) = 0;                  // enables or disables Copy
    virtual void ShowStatus(const std::string& text) = 0;       // replaces the status line
    virtual void RepaintWindow() = 0;                           // paints now, takes no input
    virtual void SetProgressMax(std::int32_t count) = 0;        // minimum stays 0
    virtual void SetProgressPosition(std::int32_t position) = 0;
    virtual void StepProgress() = 0;                            // advances by 1
    virtual void ShowInformation(const std::string& text) = 0;  // modal; returns when closed
    virtual void ShowWarning(const std::string& text) = 0;      // modal; returns when closed
    virtual std::int32_t SourceCount() const = 0;               // entries, selected or not
    virtual bool IsSourceSelected(std::int32_t index) const = 0;
    virtual std::string SourcePath(std::int32_t index) const = 0;  // full path of the entry
    virtual void DeselectSource(std::int32_t index) = 0;        // the entry stays in the list
};

// What the last run did, for the driver and the tests; the window shows none of it.
struct TRunSummary {
    std::int32_t Copied = 0;      // copies written
    std::int32_t Deselected = 0;  // selected entries that could not be placed
    std::int32_t Failed = 0;      // copies drawn but not written
    std::int32_t Disks = 0;       // disk folders opened
};

class TCopyJob {
public:
    // Runs one Copy command to its end; reports only through host, never throws.
    // Settings out of their ranges are refused with a warning before anything
    // else happens. An error from inside the run (no memory, a host that
    // throws) ends it: Copy is enabled again where the host still answers,
    // and LastError tells what happened.
    void Run(const TJobSettings& settings, TJobHost& host);

    // Asks a run under way to end after the copy in progress. Safe from any
    // thread and from a signal handler.
    void RequestStop() { m_stopRequested = true; }

    // Why the last run ended by an error; empty when it did not.
    const std::string& LastError() const { return m_lastError; }

    // Test seam: a fixed seed makes the draws repeatable. Without it every run
    // seeds from the clock.
    void SetSeed(std::optional<std::uint64_t> seed) { m_fixedSeed = seed; }

    const TRunSummary& LastRun() const { return m_summary; }

private:
    void RunSteps(const TJobSettings& settings, TJobHost& host);
    bool DestinationUsable();    // false when the run ended early
    bool GatherCandidates();     // false when the run ended early
    void DistributeCandidates();
    void CopyCandidate(const TCandidate& candidate, const std::string& targetPath);
    void CreateAlbumFolder(const std::string& diskFolder, std::int32_t albumNo);

    const TJobSettings* m_settings = nullptr;
    TJobHost* m_host = nullptr;
    CandidatePool m_pool;
    std::optional<std::uint64_t> m_fixedSeed;
    std::mt19937_64 m_random;
    std::vector<TFileId> m_sourceFiles;  // sorted; no copy may replace one of them
    std::string m_firstFailure;          // target path, ": " and the reason
    TRunSummary m_summary;
    std::string m_lastError;
    std::atomic<bool> m_stopRequested{false};
};
