#pragma once
// What a run that got to copying tells at its end: the warning that names
// what went wrong, the result on the bar and the last status. Its phases
// count into it on the way.

#include <cstdint>
#include <string>

#include "CopyJob.h"
#include "run/RunProgress.h"
#include "system/FsResult.h"

class TRunReport {
public:
    explicit TRunReport(TRunSummary& summary) : m_summary(summary) {}

    TRunSummary& Summary() { return m_summary; }

    // Keeps what failed first, and why, for the warning; later failures are
    // only counted.
    void NoteFailure(const std::string& what, const TJobText& reason);

    // How the copying ended.
    struct TEnd {
        bool Lost = false;            // the destination went away
        TJobText LostReason;          // why, where it did
        bool Full = false;            // the medium refused a copy for lack of space
        TJobText FullReason;          // what it refused, and its words
        std::int32_t NotCopied = 0;   // candidates left when it went or was full
        std::int32_t NotFitting = 0;  // candidates left when the free space was filled
        TFsResult Flushed;            // the final flush
    };
    // Shows the result and the last status, then the boxes: information
    // (when not empty, the gathering's) and the warning (when something went
    // wrong), so a run that needs no answer ends without one. Gives Copy back.
    void Show(TJobHost& host, const TJobSettings& settings, const TEnd& end, const TJobText& information) const;

private:
    TJobText Warning(const TJobSettings& settings, const TEnd& end) const;  // empty: all went well

    TRunSummary& m_summary;
    TJobText m_firstFailure;  // path, ": " and the reason
};

// What summary says the run made, for the result on the bar.
TRunResult MadeResult(const TRunSummary& summary);

// The warning's line when the read-back found the medium losing data after
// bytes of the run, in the units of the medium list.
TJobText MediumHoldsLessLine(std::int64_t bytes);
