#pragma once
// What an operation of the file layer tells: whether it worked, and if not,
// why, so the run decides what the user sees.

#include <cstdint>
#include <string>

struct TFsResult {
    bool ok = true;
    std::string error;              // the system's reason when !ok
    int code = 0;                   // the system's error code when !ok (errno; on Windows a Win32 error
                                    // code); 0 when the copy was refused, stopped or the source changed
    bool refused = false;           // not made because mayReplace said no
    bool changed = false;           // the source is no longer the file that was measured
    bool stopped = false;           // abandoned because proceed said no
    std::uint64_t contentHash = 0;  // of the bytes copied, where the copy was asked to take one

    static TFsResult Refused()
    {
        TFsResult result;
        result.ok = false;
        result.refused = true;
        return result;
    }
    static TFsResult Stopped()
    {
        TFsResult result;
        result.ok = false;
        result.stopped = true;
        return result;
    }
};

// The system's text for one of its error codes, as TFsResult::error gives it.
std::string SystemErrorText(int code);

// The failure the system reported with code (errno; on Windows a Win32
// error code), with the system's text for it.
TFsResult SystemFailure(int code);

// Whether a failure was the medium running out of space (or of the user's
// quota on it).
bool OutOfSpace(const TFsResult& result);
