#include "system/FsResult.h"

#include <cerrno>
#include <system_error>

std::string SystemErrorText(int code)
{
    return std::system_category().message(code);
}

bool OutOfSpace(const TFsResult& result)
{
    return !result.ok && (result.code == ENOSPC || result.code == EDQUOT);
}

TFsResult SystemFailure(int code)
{
    TFsResult result;
    result.ok = false;
    result.code = code;
    result.error = SystemErrorText(code);
    return result;
}
