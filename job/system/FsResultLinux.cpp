/*
 * Turns errno values into failed results that keep both number and text.
 */
#include "system/FsResult.h"

#include <cerrno>
#include <system_error>

std::string SystemErrorText(int code)
{
    return std::system_category().message(code);
}

TFsResult SystemFailure(int code)
{
    // A used-up quota counts as a full disk too.
    const bool full = code == ENOSPC || code == EDQUOT;
    TFsResult result = TFsResult::Failed(full ? TFsError::NoSpace : TFsError::Other, SystemErrorText(code));
    result.code = code;
    return result;
}

TFsResult NoSpaceFailure()
{
    return SystemFailure(ENOSPC);
}
