/*
 * Reports an Other failure as a full medium when the known free space is short.
 */
#include "system/FsResult.h"

TFsResult NoSpaceWhereFull(TFsResult result, std::int64_t freeBytes, std::int64_t neededBytes)
{
    if (result.kind != TFsError::Other || freeBytes < 0 || freeBytes >= neededBytes)
        return result;
    return NoSpaceFailure();
}
