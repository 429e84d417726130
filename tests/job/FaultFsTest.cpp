// The copy job against the faults of FUSE file systems of the tests' own
// (faultfs.py): held reads, failed fsyncs and closes, statfs figures that lie.

#include <gtest/gtest.h>

#include "CopyJob.h"
#include "FaultFs.h"
#include "FileOps.h"
#include "TestSupport.h"

namespace {

#define FAULTFS_OR_SKIP(var)                         \
    std::string why##var;                            \
    const auto var = FaultFs::Mount(why##var);       \
    if (!var)                                        \
        GTEST_SKIP() << why##var

}  // namespace
