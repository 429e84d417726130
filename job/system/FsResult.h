#pragma once
// What an operation of the file layer tells: whether it worked, and if not,
// why, so the run decides what the user sees.

#include <cstdint>
#include <string>

#include "text/JobText.h"

// Why an operation failed, alike on every system: shared code tests this,
// never a system's error code (errno's ENOSPC is ERROR_OUT_OF_PAPER in
// Win32's numbers).
enum class TFsError {
    None,     // it did not fail
    NoSpace,  // the medium, or the user's quota on it, is full
    Refused,  // not made because mayReplace said no
    Changed,  // the source is no longer the file that was measured
    Stopped,  // abandoned because proceed said no
    Other,    // any other reason; error tells it
};

struct TFsResult {
    bool ok = true;
    TFsError kind = TFsError::None;
    std::string error;              // the system's reason when !ok
    TJobText words{};               // the file layer's own reason, where the system gives none (error says it too)
    int code = 0;                   // the system's error code where it gave one (errno; on Windows a Win32
                                    // error code): for the platform's twins and their tests alone
    std::uint64_t contentHash = 0;  // of the bytes copied, where the copy was asked to take one

    static TFsResult Failed(TFsError kind, std::string error = {})
    {
        TFsResult result;
        result.ok = false;
        result.kind = kind;
        result.error = std::move(error);
        return result;
    }
    static TFsResult Failed(TFsError kind, TJobText words)
    {
        TFsResult result = Failed(kind, words.Text());
        result.words = std::move(words);
        return result;
    }
    static TFsResult Refused() { return Failed(TFsError::Refused); }
    static TFsResult Changed() { return Failed(TFsError::Changed); }
    static TFsResult Stopped() { return Failed(TFsError::Stopped); }

    // Why it failed, as the user reads it: the own words, or the system's.
    TJobText Reason() const { return words.Empty() ? TJobText::Verbatim(error) : words; }
};

// The system's text for one of its error codes, as TFsResult::error gives it.
std::string SystemErrorText(int code);

// The failure the system reported with code (errno; on Windows a Win32
// error code), with the system's text for it and its kind.
TFsResult SystemFailure(int code);

// The failure of a full medium, in the system's words.
TFsResult NoSpaceFailure();

// Whether a failure was the medium running out of space (or of the user's
// quota on it).
inline bool OutOfSpace(const TFsResult& result)
{
    return result.kind == TFsError::NoSpace;
}

// result; but where it failed for another reason of the system's on a
// medium with fewer than neededBytes free (freeBytes -1: not known), the
// failure of a full medium: some drivers answer a full medium otherwise
// (fusefat: EPERM), and the user needs the real cause.
TFsResult NoSpaceWhereFull(TFsResult result, std::int64_t freeBytes, std::int64_t neededBytes);
