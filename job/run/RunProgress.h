#pragma once
// What a run tells the user while it copies and when it ends: the short
// progress text of the bar, its steadied time left, and the result.

#include <cstdint>
#include <string>

#include "text/JobText.h"

class TJobHost;

// Bytes as the medium list counts them: 1 MB = 1,048,576 bytes, rounded.
std::string Megabytes(std::int64_t bytes);

// The time left, estimated from the bytes per second so far. Nothing for
// the first seconds, whose rate says little; after that rounded (10 s below
// a minute, whole minutes below an hour, 5 minutes above) and steadied: a
// value shown may go down at once, but up only by more than one step, so a
// rate that wobbles does not make the text jump back and forth.
class TTimeLeft {
public:
    static constexpr double kQuietSeconds = 3.0;
    // Seconds left to show, or -1 for none yet.
    std::int64_t Update(double elapsedSeconds, std::int64_t bytesDone, std::int64_t bytesAll);

private:
    std::int64_t m_shown = -1;
};

// "noch 40 s", "noch 3 min", "noch 1 h 25 min"; empty for a negative count.
TJobText TimeLeftText(std::int64_t seconds);

// "12/340 Files, 45/650 MB, noch 2 min": files and bytes done of all, and
// the time left where known.
TJobText ProgressText(std::int32_t filesDone, std::int32_t filesAll, std::int64_t bytesDone, std::int64_t bytesAll,
                      std::int64_t secondsLeft);
// The same while the copies are read back: "Prüfe 12/340 Files, ...".
TJobText CheckText(std::int32_t filesDone, std::int32_t filesAll, std::int64_t bytesDone, std::int64_t bytesAll,
                   std::int64_t secondsLeft);

// The bar of one run, which goes from 0 to kSteps once: the gathering takes
// a small share by entries, the rest is the bytes the medium moves, the
// copies written, a share for the final flush and the copies read back.
// It only moves forward; a phase that ends early leaves a jump, never a
// step back.
class TRunMeter {
public:
    static constexpr std::int32_t kSteps = 1000;
    // Makes the bar's end kSteps; the run has put it at 0.
    explicit TRunMeter(TJobHost& host);

    // During the gathering: done of all entries and files known so far.
    void Gathered(std::int64_t done, std::int64_t all);
    // What the run will copy, and whether it reads the copies back: before
    // the first copy.
    void Plan(std::int64_t copyBytes, bool readBack);
    void Copied(std::int64_t bytes);  // of the copying so far
    void Flushed();
    void ReadBack(std::int64_t bytes, std::int64_t all);  // of the copies to read back
    void Finished();                                      // the bar full: the run is over

    // The bytes the medium moves in all, for the time left: the copies, the
    // flush's share and the read-back.
    std::int64_t WorkBytes() const { return m_copyBytes + m_flushBytes + m_readBytes; }

private:
    void MoveTo(double fraction);  // of the whole bar; never back
    void MoveToWork(double bytes);

    TJobHost& m_host;
    std::int32_t m_position = 0;
    std::int64_t m_copyBytes = 0;
    std::int64_t m_flushBytes = 0;
    std::int64_t m_readBytes = 0;
};

// What a run made, for the bar at the end: "340 Files, 2 Disks, 68 Alben,
// 649 MB kopiert", with the copies not made, the files that did not fit
// any more, where the medium is the free space of the destination what is
// left free (freeBytes >= 0), the files left out as no music, and a
// read-back that could not reach the medium.
struct TRunResult {
    std::int32_t Files = 0;
    std::int32_t Failed = 0;  // drawn and not written
    std::int32_t Disks = 0;
    std::int32_t Albums = 0;  // 0: no album folders were made
    std::int64_t Bytes = 0;
    std::int64_t FreeBytes = -1;
    std::int32_t NotMusic = 0;
    std::int32_t NotFitting = 0;     // left when the free space was filled
    bool ComparedWithCache = false;  // the copies were read back from the system's cache, not from the medium
};
TJobText ResultText(const TRunResult& result);

// "39 andere Files übergangen": the files below selected folders that a run
// of music only left out.
TJobText NotMusicText(std::int32_t files);
