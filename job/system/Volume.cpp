/*
 * Tells the flush method from the mount type's text alone; "fuseblk" lacks the dot, so it gets
 * FileSystem.
 */
#include "system/Volume.h"

TFlushMethod FlushMethodOfMountType(const std::string& mountType)
{
    return mountType == "fuse" || mountType.rfind("fuse.", 0) == 0 ? TFlushMethod::EachCopy : TFlushMethod::FileSystem;
}
